#include "chatmessage.h"
#include "documentqtworkarounds.h"

#include <QRandomGenerator>

#include <array>
#include <vector>

namespace {

struct RolePrefix {
    QStringView prefix;
    QString role;
};

// Indexed by MessageRole; tested in this order, the first match wins.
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
    // The prefixes start with different letters, so the first one picks the only candidate.
    if (line.isEmpty())
        return nullptr;
    const RolePrefix *candidate = nullptr;
    switch (line.front().unicode()) {
    case u'U':
        candidate = &rolePrefixes()[0];
        break;
    case u'A':
        candidate = &rolePrefixes()[1];
        break;
    case u'E':
        candidate = &rolePrefixes()[2];
        break;
    default:
        return nullptr;
    }
    return line.startsWith(candidate->prefix) ? candidate : nullptr;
}

// A random (version 4) UUID from the fast, securely seeded generator: message ids
// only tell messages apart, and a system call per message would dominate the parse.
QUuid randomMessageId()
{
    QRandomGenerator *random = QRandomGenerator::global();
    const quint64 high = random->generate64();
    const quint64 low = random->generate64();
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0FFF) | 0x4000),
                 uchar(((low >> 56) & 0x3F) | 0x80), uchar(low >> 48), uchar(low >> 40),
                 uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

} // namespace

QStringView transcriptPrefix(MessageRole role)
{
    return rolePrefixes()[size_t(role)].prefix;
}

QString transcriptBlock(MessageRole role, QStringView text, bool opensTranscript)
{
    const QStringView prefix = transcriptPrefix(role);
    QString block;
    block.reserve(2 + prefix.size() + text.size());
    if (!opensTranscript)
        block += u"\n\n";
    block += prefix;
    block += text;
    return block;
}

QStringView trimmedWhitespace(QStringView text)
{
    // QChar::isSpace covers exactly the Unicode separators, tab, LF, VT, FF, CR and NEL.
    return text.trimmed();
}

namespace {

struct Block {
    const RolePrefix *role;
    QStringView content;
};

// The blocks of text as ranges of it, and the length of their texts together,
// one more for each. A block's lines joined by LF are exactly the slice of the
// text they came from, so no block needs text of its own.
std::vector<Block> splitBlocks(QStringView text, qsizetype &total)
{
    std::vector<Block> blocks;
    total = 0;
    if (trimmedWhitespace(text).isEmpty())
        return blocks;
    // Sized once from the input (a message is rarely shorter than this), so the list
    // does not grow by copying itself over a long transcript.
    blocks.reserve(size_t(text.size() / 128 + 16));
    const RolePrefix *current = nullptr;
    qsizetype blockStart = 0;
    auto closeBlock = [&](qsizetype blockEnd) {
        if (!current)
            return;
        const QStringView content =
            trimmedWhitespace(text.sliced(blockStart, blockEnd - blockStart));
        if (!content.isEmpty()) {
            blocks.push_back({current, content});
            total += content.size() + 1;
        }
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
    return blocks;
}

} // namespace

QList<ChatMessage> parseMessages(QStringView text)
{
    qsizetype total = 0;
    const std::vector<Block> blocks = splitBlocks(text, total);
    QList<ChatMessage> result;
    if (blocks.empty())
        return result;
    // All texts in one allocation sized from the input: a long transcript costs
    // one mapping, not one per message.
    QtWorkarounds::SharedStringBuffer buffer(total);
    result.reserve(qsizetype(blocks.size()));
    for (const Block &block : blocks)
        result.append({randomMessageId(), block.role->role, buffer.copy(block.content)});
    return result;
}

QList<ChatMessage> parseSharedMessages(const QString &transcript, qsizetype from)
{
    qsizetype total = 0;
    const std::vector<Block> blocks = splitBlocks(QStringView(transcript).sliced(from), total);
    QList<ChatMessage> result;
    result.reserve(qsizetype(blocks.size()));
    for (const Block &block : blocks)
        result.append({randomMessageId(), block.role->role,
                       QtWorkarounds::sharedSlice(transcript, block.content)});
    return result;
}

qsizetype countMessages(QStringView transcript)
{
    qsizetype total = 0;
    return qsizetype(splitBlocks(transcript, total).size());
}

qsizetype appendResumePoint(QStringView text)
{
    qsizetype lineEnd = text.lastIndexOf(u'\n');
    while (lineEnd >= 0) {
        const qsizetype lineStart = lineEnd == 0 ? 0 : text.lastIndexOf(u'\n', lineEnd - 1) + 1;
        if (matchPrefix(text.sliced(lineStart, lineEnd - lineStart)))
            return lineStart;
        lineEnd = lineStart - 1;
    }
    return -1;
}

QStringView transcriptThrough(QStringView text, int messageIndex)
{
    int message = -1;
    qsizetype blockStart = -1; // where the open block's text starts, after its prefix
    // Closes the open block at end: the end of its trimmed text when it is the message sought.
    const auto close = [&](qsizetype end) -> qsizetype {
        if (blockStart < 0)
            return -1;
        const QStringView content = trimmedWhitespace(text.sliced(blockStart, end - blockStart));
        if (content.isEmpty() || ++message != messageIndex)
            return -1;
        return content.data() + content.size() - text.data();
    };
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (const RolePrefix *prefix = matchPrefix(text.sliced(lineStart, lineEnd - lineStart))) {
            if (const qsizetype end = close(lineStart); end >= 0)
                return text.first(end);
            blockStart = lineStart + prefix->prefix.size();
        }
        lineStart = lineEnd + 1;
    }
    const qsizetype end = close(text.size());
    return end >= 0 ? text.first(end) : text;
}
