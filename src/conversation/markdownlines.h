#pragma once

#include <QChar>
#include <QStringView>

// What a line of Markdown is, read from its characters alone: shared by the
// scanners that find where formatted rows begin and end without parsing.
namespace MarkdownLines {

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

inline bool isBlankLine(QStringView line)
{
    for (const QChar c : line) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

// Three or more backticks or tildes at the line's start, and no backtick in a
// backtick fence's info string: the length of the run, or 0.
inline qsizetype fenceRun(QStringView line)
{
    if (line.isEmpty() || (line[0] != u'`' && line[0] != u'~'))
        return 0;
    qsizetype run = 0;
    while (run < line.size() && line[run] == line[0])
        ++run;
    if (run < 3 || (line[0] == u'`' && line.sliced(run).contains(u'`')))
        return 0;
    return run;
}

} // namespace MarkdownLines
