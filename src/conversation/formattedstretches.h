#pragma once

#include <QChar>
#include <QList>
#include <QStringView>

// Where a formatted reply's rows begin and end, found from its lines alone, so
// that a list of thousands of replies counts its rows at open without
// formatting one. A fence at the margin opens a code row: no container reaches
// a line at the margin, so such a fence is always a code block of its own. Text
// between code rows is one row, cut once long at a blank line before a line at
// the margin that no block before it can take (a list item, say).
struct FormattedStretch {
    enum Kind { Text, Code };
    Kind kind = Text;
    qsizetype start = 0;  // Text: the Markdown; Code: the code's first line
    qsizetype length = 0; // up to the closing fence's line, or the end
    QStringView info;     // Code: the fence's info string
};

// The stretches, in order; never empty (an empty reply is one text stretch).
QList<FormattedStretch> formattedStretches(QStringView markdown, qsizetype limit);
