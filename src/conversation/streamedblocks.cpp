#include "streamedblocks.h"
#include "formattedmarkdown.h"
#include "markdownlines.h"

namespace {

using MarkdownLines::isBlank;
using MarkdownLines::isBlankLine;

enum class Known { No, Yes, NotYet };

// Whether a line (without its indent) starts a list item, or NotYet while too
// little of it has arrived to tell.
Known startsListItem(QStringView line, bool whole)
{
    qsizetype at = 0;
    if (line.isEmpty())
        return whole ? Known::No : Known::NotYet;
    if (line[0] == u'-' || line[0] == u'*' || line[0] == u'+') {
        at = 1;
    } else {
        while (at < line.size() && at < 9 && line[at].isDigit())
            ++at;
        if (at == 0)
            return Known::No;
        if (at == line.size())
            return whole ? Known::No : Known::NotYet;
        if (line[at] != u'.' && line[at] != u')')
            return Known::No;
        ++at;
    }
    if (at == line.size())
        return whole ? Known::Yes : Known::NotYet; // an empty item
    return isBlank(line[at]) ? Known::Yes : Known::No;
}

} // namespace

namespace StreamedBlocks {

qsizetype blockEnd(QStringView text, ListCuts lists)
{
    QChar fence;
    qsizetype fenceLength = 0; // 0 outside a fence
    bool fenceAtMargin = false;
    bool hasContent = false;
    bool inList = false; // a list item began since the text's start
    enum { None, AfterBlank, AfterFence } cut = None;
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        const bool whole = end >= 0;
        const QStringView line = whole ? text.sliced(start, end - start) : text.sliced(start);
        const QStringView trimmed = line.trimmed();
        if (cut != None) {
            // The line after the blank ones decides whether the block before them is whole.
            if (trimmed.isEmpty()) {
                if (!whole)
                    return -1;
                start = end + 1;
                continue;
            }
            if (cut == AfterFence || !inList)
                return start;
            // In a list, an indented line continues an item, and another item the list.
            if (!isBlank(line[0])) {
                const Known item = startsListItem(trimmed, whole);
                if (item == Known::NotYet)
                    return -1;
                if (item == Known::No || lists == ListCuts::BetweenItems)
                    return start;
            }
            cut = None;
        }
        if (!whole)
            return -1; // the last line is not whole yet
        const qsizetype run = fenceLength == 0 ? MarkdownLines::fenceRun(trimmed) : 0;
        if (run > 0) {
            // A fence at the margin is a code block of its own, and a row of its own.
            fenceAtMargin = !isBlank(line[0]);
            if (fenceAtMargin && hasContent)
                return start;
            fence = trimmed[0];
            fenceLength = run;
        } else if (fenceLength > 0) {
            qsizetype closing = 0;
            while (closing < trimmed.size() && trimmed[closing] == fence)
                ++closing;
            if (closing >= fenceLength && trimmed.sliced(closing).trimmed().isEmpty()) {
                fenceLength = 0;
                if (fenceAtMargin)
                    cut = AfterFence;
            }
        } else if (isBlankLine(line)) {
            if (hasContent)
                cut = AfterBlank;
        } else {
            qsizetype indent = 0;
            while (isBlank(line[indent]))
                ++indent;
            if (indent < 4 && startsListItem(trimmed, true) == Known::Yes)
                inList = true;
        }
        hasContent = hasContent || !trimmed.isEmpty();
        start = end + 1;
    }
}

StreamedBlock format(QStringView blocks)
{
    const QList<FormattedSegment> segments = renderFormattedMarkdown(blocks);
    if (segments.size() == 1 && segments.first().kind == FormattedSegment::Code)
        return {{}, segments.first().code, segments.first().language, true};
    StreamedBlock block;
    for (const FormattedSegment &segment : segments) {
        if (segment.kind == FormattedSegment::Text)
            block.richText += segment.richText;
        else // only where a row was cut in a block: kept in place as fixed-pitch text
            block.richText +=
                QStringLiteral("<pre>") + segment.code.toHtmlEscaped() + QStringLiteral("</pre>");
    }
    return block;
}

} // namespace StreamedBlocks
