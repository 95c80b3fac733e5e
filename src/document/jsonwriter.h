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
    JsonWriter &string(QStringView text) { return escaped(text, true); }
    // A string's text without its quotes, so that a long one can be written in slices
    // (that do not split a surrogate pair).
    JsonWriter &stringPiece(QStringView text) { return escaped(text, false); }

    const QByteArray &bytes() const { return m_out; }
    // Empties the buffer and keeps its room.
    void clear() { m_out.resize(0); }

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
    JsonWriter &escaped(QStringView text, bool quoted);

    QByteArray m_out;
    bool m_escapeSlash;
};
