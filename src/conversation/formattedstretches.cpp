#include "formattedstretches.h"
#include "markdownlines.h"

#include <algorithm>

namespace {

using MarkdownLines::isBlank;
using MarkdownLines::isBlankLine;

// Closes a fence of `length` marks: at most three spaces, as many marks or
// more, then only blanks.
bool closesFence(QStringView line, QChar mark, qsizetype length)
{
    qsizetype at = 0;
    while (at < line.size() && at < 3 && line[at] == u' ')
        ++at;
    qsizetype end = at;
    while (end < line.size() && line[end] == mark)
        ++end;
    if (end - at < length)
        return false;
    for (; end < line.size(); ++end) {
        if (!isBlank(line[end]))
            return false;
    }
    return true;
}

// A line at the margin after a blank line that starts a block of its own: not
// indented (it could belong to a list item) and no list marker (it could
// continue a loose list).
bool startsFreshBlock(QStringView line)
{
    if (line.isEmpty() || isBlank(line[0]))
        return false;
    qsizetype at = 0;
    if (line[0] == u'-' || line[0] == u'*' || line[0] == u'+') {
        at = 1;
    } else {
        while (at < line.size() && at < 9 && line[at].isDigit())
            ++at;
        if (at == 0 || at >= line.size() || (line[at] != u'.' && line[at] != u')'))
            return true;
        ++at;
    }
    return at < line.size() && !isBlank(line[at]);
}

// The end of the line that starts at `from`, before its line break.
qsizetype lineEnd(QStringView text, qsizetype from, bool carriageReturns)
{
    const qsizetype newline = text.indexOf(u'\n', from);
    if (!carriageReturns)
        return newline < 0 ? text.size() : newline;
    // A CR alone ends a line too.
    const qsizetype end = newline < 0 ? text.size() : newline;
    const qsizetype cr = text.first(end).indexOf(u'\r', from);
    return cr < 0 ? end : cr;
}

qsizetype nextLine(QStringView text, qsizetype end)
{
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
        return end + 2;
    return end + 1;
}

// Where the next run of three marks (``` or ~~~) starts, or -1. A search for
// the mark alone is vectorised; one for the run is not, in Qt 6.4.
qsizetype runOf(QStringView text, qsizetype from, QChar mark)
{
    for (qsizetype at = text.indexOf(mark, from); at >= 0; at = text.indexOf(mark, at + 1)) {
        if (at + 2 < text.size() && text[at + 1] == mark && text[at + 2] == mark)
            return at;
    }
    return -1;
}

// Where the next runs of fence marks start, each searched for again only once
// passed: a reply with no tilde is searched for one once, not at every fence.
struct FenceRuns {
    QStringView text;
    qsizetype backticks = -2; // -1: none left; -2: not searched yet
    qsizetype tildes = -2;

    static void update(QStringView text, qsizetype from, QChar mark, qsizetype &run)
    {
        if (run == -2 || (run >= 0 && run < from))
            run = runOf(text, from, mark);
    }
    // The next run at or after `from`, of `mark` only when given, or the text's end.
    qsizetype next(qsizetype from, QChar mark = {})
    {
        if (mark != u'~')
            update(text, from, u'`', backticks);
        if (mark != u'`')
            update(text, from, u'~', tildes);
        const qsizetype b = mark == u'~' || backticks < 0 ? text.size() : backticks;
        const qsizetype t = mark == u'`' || tildes < 0 ? text.size() : tildes;
        return std::min(b, t);
    }
};

qsizetype lineStartOf(QStringView text, qsizetype at)
{
    return at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
}

bool holdsText(QStringView text)
{
    for (const QChar c : text) {
        if (!isBlank(c) && c != u'\n')
            return true;
    }
    return false;
}

} // namespace

QList<FormattedStretch> formattedStretches(QStringView markdown, qsizetype limit)
{
    // The common reply, prose that is not long: one stretch, found at once.
    const bool backticks = markdown.contains(u'`');
    const bool tildes = markdown.contains(u'~');
    if (markdown.size() < limit && !backticks && !tildes)
        return {{FormattedStretch::Text, 0, markdown.size(), {}}};
    QList<FormattedStretch> stretches;
    stretches.reserve(4);
    const bool carriageReturns = markdown.contains(u'\r');
    qsizetype textStart = 0;
    bool textHasBlock = false;
    bool afterBlank = false;
    qsizetype codeStart = -1; // the open fence's first code line, -1 outside one
    QChar mark;
    qsizetype fenceLength = 0;
    QStringView info;
    FenceRuns runs{markdown, backticks ? -2 : -1, tildes ? -2 : -1};
    const auto endText = [&](qsizetype end) {
        if (textHasBlock)
            stretches.append({FormattedStretch::Text, textStart, end - textStart, {}});
        textHasBlock = false;
    };
    for (qsizetype at = 0; at <= markdown.size();) {
        // Only lines with a fence, and text past the limit, decide anything: skip
        // to the next of them. Lines that a CR alone ends take the slow way.
        const qsizetype target = carriageReturns ? at
                                 : codeStart >= 0
                                     ? runs.next(at, mark)
                                     : std::min(runs.next(at), std::max(at, textStart + limit));
        if (target >= markdown.size() && target > at) {
            // Nothing left that ends a stretch: the rest is the open one's.
            if (codeStart < 0)
                textHasBlock = textHasBlock || holdsText(markdown.sliced(at));
            break;
        }
        if (const qsizetype skipTo = lineStartOf(markdown, target); skipTo > at) {
            if (codeStart < 0) {
                textHasBlock = textHasBlock || holdsText(markdown.sliced(at, skipTo - at));
                const qsizetype previous = lineStartOf(markdown, skipTo - 1);
                afterBlank = isBlankLine(markdown.sliced(previous, skipTo - 1 - previous));
            }
            at = skipTo;
        }
        const qsizetype end = lineEnd(markdown, at, carriageReturns);
        const QStringView line = markdown.sliced(at, end - at);
        const qsizetype next = nextLine(markdown, end);
        if (codeStart >= 0) {
            if (closesFence(line, mark, fenceLength)) {
                stretches.append({FormattedStretch::Code, codeStart, at - codeStart, info});
                codeStart = -1;
                textStart = next;
                afterBlank = false;
            }
        } else if (const qsizetype fence = MarkdownLines::fenceRun(line)) {
            endText(at);
            codeStart = std::min(next, markdown.size());
            mark = line[0];
            fenceLength = fence;
            info = line.sliced(fence);
        } else if (isBlankLine(line)) {
            afterBlank = true;
        } else {
            if (afterBlank && textHasBlock && at - textStart >= limit && startsFreshBlock(line)) {
                endText(at);
                textStart = at;
            }
            textHasBlock = true;
            afterBlank = false;
        }
        at = next;
    }
    if (codeStart >= 0)
        stretches.append({FormattedStretch::Code, codeStart, markdown.size() - codeStart, info});
    else
        endText(markdown.size());
    if (stretches.isEmpty())
        stretches.append({FormattedStretch::Text, 0, markdown.size(), {}});
    return stretches;
}
