#pragma once

#include <QByteArray>
#include <QStringView>

// A compact JSON writer for texts of many megabytes (a transcript in a file or
// a request body): text goes from UTF-16 to escaped UTF-8 in one pass, whole
// runs of plain ASCII at a time. Unpaired surrogates become U+FFFD.
class JsonWriter {
public:
    // escapeSlash writes "/" as "\/", as conversation files do.
    explicit JsonWriter(qsizetype expectedSize = 0, bool escapeSlash = false)
        : m_escapeSlash(escapeSlash)
    {
        m_out.reserve(expectedSize);
    }

    JsonWriter &raw(const char *text)
    {
        m_out.append(text);
        return *this;
    }
    JsonWriter &string(QStringView text);

    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
    bool m_escapeSlash;
};
