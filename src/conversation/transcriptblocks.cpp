/*
 * Splits text into paragraphs and fenced code in one pass over its lines. A single walker finds
 * the ranges and hands them to callbacks: one caller turns them into blocks, the other ignores
 * them and keeps just the answer whether a fence stayed open. Sharing the walk keeps the two
 * agreed on what a fence is. The blocks are views into the content passed in, so that text must
 * outlive them.
 */
#include "transcriptblocks.h"

#include "chatmessage.h"

namespace {

struct Fence {
    QChar character;
    qsizetype length = 0;
    QStringView info;
};

QStringView withoutCarriageReturn(QStringView line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

qsizetype indentOf(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ')
        ++indent;
    return indent;
}

// An opening fence: at most three blanks, then three or more backticks or tildes;
// a backtick fence's info string holds no backtick.
std::optional<Fence> openingFence(QStringView line)
{
    line = withoutCarriageReturn(line);
    const qsizetype indent = indentOf(line);
    // A line that is empty or all blanks has no character to read at the indent.
    if (indent > 3 || indent >= line.size())
        return std::nullopt;
    const QChar c = line[indent];
    if (c != u'`' && c != u'~')
        return std::nullopt;
    qsizetype end = indent;
    while (end < line.size() && line[end] == c)
        ++end;
    if (end - indent < 3)
        return std::nullopt;
    const QStringView info = trimmedWhitespace(line.sliced(end));
    if (c == u'`' && info.contains(u'`'))
        return std::nullopt;
    return Fence{c, end - indent, info};
}

// The closing line repeats the opening character at least as often and carries nothing after it.
// Inside a fence of four backticks, a line of three is still code, and so is a line of four
// followed by a word.
bool closesFence(QStringView line, const Fence &fence)
{
    line = withoutCarriageReturn(line);
    const qsizetype indent = indentOf(line);
    if (indent > 3)
        return false;
    qsizetype end = indent;
    while (end < line.size() && line[end] == fence.character)
        ++end;
    return end - indent >= fence.length && trimmedWhitespace(line.sliced(end)).isEmpty();
}

bool isBlank(QStringView line)
{
    return trimmedWhitespace(line).isEmpty();
}

// Walks the lines of content, calling paragraph(start, end) and code(start, end,
// info) with character ranges; returns whether a fence was left open.
template <typename Paragraph, typename Code>
bool walkBlocks(QStringView content, Paragraph paragraph, Code code)
{
    qsizetype paragraphStart = -1;
    qsizetype paragraphEnd = 0;
    std::optional<Fence> fence;
    qsizetype codeStart = 0;
    qsizetype lineStart = 0;
    // Going on at lineStart equal to the size visits the empty line after a final line break;
    // there next becomes size + 1, which ends the loop.
    while (lineStart <= content.size()) {
        qsizetype lineEnd = content.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = content.size();
        const QStringView line = content.sliced(lineStart, lineEnd - lineStart);
        const qsizetype next = lineEnd + 1;
        // Asked first, so that blank lines and other opening fences within a code block stay code.
        if (fence) {
            if (closesFence(line, *fence)) {
                // The range stops before the line break ahead of the closing fence. When that
                // fence follows the opening one at once, lineStart equals codeStart and the
                // subtraction would give a negative length, hence the max.
                code(codeStart, std::max(codeStart, lineStart - 1), fence->info);
                fence.reset();
            }
        } else if (const std::optional<Fence> opened = openingFence(line)) {
            if (paragraphStart >= 0)
                paragraph(paragraphStart, paragraphEnd);
            paragraphStart = -1;
            fence = opened;
            // An opening fence on an unterminated last line puts next one past the content, so the
            // start is held at its end.
            codeStart = std::min(next, content.size());
        } else if (isBlank(line)) {
            if (paragraphStart >= 0)
                paragraph(paragraphStart, paragraphEnd);
            paragraphStart = -1;
        } else {
            if (paragraphStart < 0)
                paragraphStart = lineStart;
            paragraphEnd = lineEnd;
        }
        lineStart = next;
    }
    if (paragraphStart >= 0)
        paragraph(paragraphStart, paragraphEnd);
    if (fence)
        code(codeStart, content.size(), fence->info);
    return fence.has_value();
}

} // namespace

QList<TranscriptBlock> transcriptBlocks(QStringView content)
{
    QList<TranscriptBlock> blocks;
    walkBlocks(
        content,
        [&](qsizetype start, qsizetype end) {
            blocks.append({TranscriptBlock::Paragraph,
                           withoutCarriageReturn(content.sliced(start, end - start)),
                           {}});
        },
        [&](qsizetype start, qsizetype end, QStringView info) {
            QStringView text = content.sliced(start, end - start);
            if (text.endsWith(u'\n'))
                text.chop(1);
            blocks.append({TranscriptBlock::Code, withoutCarriageReturn(text), info});
        });
    return blocks;
}

bool endsInsideFence(QStringView content)
{
    return walkBlocks(
        content, [](qsizetype, qsizetype) {}, [](qsizetype, qsizetype, QStringView) {});
}
