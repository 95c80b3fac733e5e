#pragma once

#include <QString>
#include <QStringView>

// Where a reply's Markdown that is still arriving can be cut between whole
// blocks, so that what came before the cut can be formatted and never changes.
namespace StreamedBlocks {

enum class ListCuts {
    Never,        // a list stays whole, loose or not
    BetweenItems, // a list too long to wait for: cut before an item, never in one
};

// Where the first whole blocks of text end: at the start of the line after a
// blank line (outside fenced code, and not inside a list), or around a code
// block fenced at the margin, which is always a row of its own. -1 when there
// is no such place yet. text starts outside any fence.
qsizetype blockEnd(QStringView text, ListCuts lists = ListCuts::Never);

// Whole blocks as the Formatted view renders them: a code block fenced at the
// margin as its code and language, anything else as rich text.
struct StreamedBlock {
    QString richText;
    QString code;
    QString language;
    bool isCode = false;
};
StreamedBlock format(QStringView blocks);

} // namespace StreamedBlocks
