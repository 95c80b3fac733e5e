#include "messagepieces.h"

namespace {

// Where the piece that starts at start ends when the text goes on past its window.
// Returns the end and how many separator units are dropped after it.
std::pair<qsizetype, qsizetype> pieceEnd(QStringView text, qsizetype start, qsizetype limit)
{
    const QStringView window = text.sliced(start, limit);
    // A cut past the middle keeps pieces from becoming many slivers.
    const qsizetype least = limit / 2;
    const qsizetype blank = window.lastIndexOf(u"\n\n");
    if (blank >= least)
        return {start + blank, 2};
    const qsizetype lineBreak = window.lastIndexOf(u'\n');
    if (lineBreak >= least)
        return {start + lineBreak, 1};
    const qsizetype space = window.lastIndexOf(u' ');
    if (space >= least)
        return {start + space + 1, 0};
    qsizetype end = start + limit;
    if (QChar::isLowSurrogate(text[end].unicode()) &&
        QChar::isHighSurrogate(text[end - 1].unicode()))
        --end;
    return {end, 0};
}

} // namespace

QList<MessagePiece> splitMessage(QStringView text, qsizetype limit)
{
    QList<MessagePiece> pieces;
    pieces.reserve(text.size() / limit + 1);
    qsizetype start = 0;
    bool afterBlankLine = false;
    while (text.size() - start > limit) {
        const auto [end, dropped] = pieceEnd(text, start, limit);
        pieces.append({start, end - start, afterBlankLine});
        afterBlankLine = dropped == 2;
        start = end + dropped;
    }
    pieces.append({start, text.size() - start, afterBlankLine});
    return pieces;
}
