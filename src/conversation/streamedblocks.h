#pragma once

#include <QString>
#include <QStringView>

// Where a reply's Markdown that is still arriving can be cut between whole
// blocks, so that what came before the cut can be formatted and never changes.
namespace StreamedBlocks {

// After the first blank line of text that is outside fenced code and has text
// after it; -1 when there is none yet. text starts outside any fence.
qsizetype blockEnd(QStringView text);

// Whole blocks as rich text: the Formatted view's rendering, with code blocks
// kept in place as fixed-pitch text.
QString richText(QStringView blocks);

} // namespace StreamedBlocks
