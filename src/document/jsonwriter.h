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

    // The most string() can add for a text of this many UTF-16 units: a writer
    // constructed with the sum for all its texts never reallocates.
    static constexpr qsizetype worstCase(qsizetype units) { return units * 6 + 2 + 16; }

    // The room reserved for the worst case goes back without a copy.
    QByteArray take()
    {
        m_out.squeeze();
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    bool m_escapeSlash;
};
