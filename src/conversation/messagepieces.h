#pragma once

#include <QList>
#include <QStringView>

// A long message body laid out as one text is laid out whole, on the UI thread,
// when its row is made: megabytes freeze the window. So a long body is shown as
// several rows, each a bounded piece, which the list makes only when they come
// into view. Pieces end at a blank line where one is near, else at a line break,
// else after a space, else anywhere (never inside a surrogate pair).
struct MessagePiece {
    qsizetype start = 0;
    qsizetype length = 0;
    // The piece follows a blank line that is not part of either piece: its row
    // keeps the gap of that empty line.
    bool afterBlankLine = false;
};

// The longest piece, in UTF-16 units; text up to this length is one piece.
inline constexpr qsizetype messagePieceLimit = 4096;

// The pieces of text, in order; together with the blank lines between them they
// cover it exactly. Empty text is one empty piece.
QList<MessagePiece> splitMessage(QStringView text, qsizetype limit = messagePieceLimit);
