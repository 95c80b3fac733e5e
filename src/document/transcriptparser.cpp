#include "chatmessage.h"

#include <array>

namespace {

struct RolePrefix {
    QStringView prefix;
    QString role;
};

// Tested in this order; the first match wins.
const std::array<RolePrefix, 3> &rolePrefixes()
{
    static const std::array<RolePrefix, 3> prefixes{{
        {u"User: ", QStringLiteral("User")},
        {u"Assistant: ", QStringLiteral("Assistant")},
        {u"Error: ", QStringLiteral("Error")},
    }};
    return prefixes;
}

const RolePrefix *matchPrefix(QStringView line)
{
    for (const RolePrefix &p : rolePrefixes()) {
        if (line.startsWith(p.prefix))
            return &p;
    }
    return nullptr;
}

} // namespace

QStringView trimmedWhitespace(QStringView text)
{
    // QChar::isSpace covers exactly the Unicode separators, tab, LF, VT, FF, CR and NEL.
    return text.trimmed();
}

QList<ChatMessage> parseMessages(QStringView text)
{
    QList<ChatMessage> result;
    if (trimmedWhitespace(text).isEmpty())
        return result;

    // A block's lines joined by LF are exactly the slice of the text they came
    // from, so each block is kept as a [start, end) range instead of a line buffer.
    const RolePrefix *current = nullptr;
    qsizetype blockStart = 0;
    auto closeBlock = [&](qsizetype blockEnd) {
        if (!current)
            return;
        const QStringView content = trimmedWhitespace(text.sliced(blockStart, blockEnd - blockStart));
        if (!content.isEmpty())
            result.append({QUuid::createUuid(), current->role, content.toString()});
    };

    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    while (lineStart <= size) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = size;
        if (const RolePrefix *p = matchPrefix(text.sliced(lineStart, lineEnd - lineStart))) {
            // The block before ends at the line feed that precedes this line.
            closeBlock(lineStart > 0 ? lineStart - 1 : 0);
            current = p;
            blockStart = lineStart + p->prefix.size();
        }
        lineStart = lineEnd + 1;
    }
    closeBlock(size);
    return result;
}
