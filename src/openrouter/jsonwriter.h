#pragma once

#include <QByteArray>
#include <QStringView>

// A compact JSON writer for the request body, which may carry a transcript of
// many megabytes: text goes from UTF-16 to escaped UTF-8 in one pass, whole
// runs of plain ASCII at a time. Unpaired surrogates become U+FFFD.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype expectedSize = 0) { m_out.reserve(expectedSize); }

    JsonWriter &raw(const char *text)
    {
        m_out.append(text);
        return *this;
    }
    JsonWriter &string(QStringView text);

    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};
