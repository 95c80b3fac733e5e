// The message list's rows: a message has one row per piece, and every change is
// told to the view in rows.

#include "formattedmarkdown.h"
#include "livedocument.h"
#include "markdownrenderer.h"
#include "messagelistmodel.h"

#include <algorithm>

bool MessageListModel::sameMessage(const ChatMessage &a, const ChatMessage &b)
{
    return a.role == b.role && a.content == b.content;
}

MessageListModel::Row MessageListModel::makeRow(ChatMessage &&message) const
{
    // The message moves into the row before it is split, because the info views below must point
    // into the text the row holds.
    Row row{std::move(message), {}};
    if (m_formatted && row.message.role != u"User" && row.message.role != u"Error") {
        // Only counted now; each rendered when it is first shown.
        const QString &content = row.message.content;
        const QList<FormattedStretch> stretches = formattedStretches(content, messagePieceLimit);
        row.pieces.reserve(stretches.size());
        for (const FormattedStretch &stretch : stretches) {
            const bool code = stretch.kind == FormattedStretch::Code;
            Piece piece{{stretch.start, stretch.length, false},
                        {},
                        code ? RowSource::Code : RowSource::RichText,
                        {},
                        {}};
            // Stored as an offset, the info string survives the text's move to other storage in
            // keepText or rebase, where a view would not. A view of 3 characters that begins 3
            // into the text is kept as 3 and 3. An empty one leaves both at 0, which later gives
            // an empty view.
            if (code && !stretch.info.isEmpty()) {
                piece.infoStart = stretch.info.constData() - content.constData();
                piece.infoLength = stretch.info.size();
            }
            piece.formattedPending = true;
            row.pieces.append(std::move(piece));
        }
        return row;
    }
    const QList<MessagePiece> pieces = splitMessage(row.message.content);
    row.pieces.reserve(pieces.size());
    for (const MessagePiece &piece : pieces)
        row.pieces.append(Piece{piece, {}, RowSource::Inline, {}, {}});
    return row;
}

QList<MessageListModel::Row> MessageListModel::makeRows(QList<ChatMessage> &messages,
                                                        qsizetype from, qsizetype count) const
{
    QList<Row> rows;
    rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        rows.append(makeRow(std::move(messages[from + i])));
    return rows;
}

// The pieces' cache fields are mutable, so data(), which is const, can fill them here. Clearing
// the flag makes later calls return at once.
void MessageListModel::renderFormatted(const Row &row, const Piece &piece)
{
    if (!piece.formattedPending)
        return;
    piece.formattedPending = false;
    const QString &content = row.message.content;
    const FormattedStretch stretch{piece.shown == RowSource::Code ? FormattedStretch::Code
                                                                  : FormattedStretch::Text,
                                   piece.range.start, piece.range.length,
                                   QStringView(content).sliced(piece.infoStart, piece.infoLength)};
    FormattedSegment segment = renderFormattedStretch(content, stretch);
    piece.richText = std::move(segment.richText);
    piece.code = std::move(segment.code);
    piece.language = std::move(segment.language);
}

// Expects m_firstRow[from] to be right already and builds on it. Messages with 1, 3 and 2 pieces
// give 0, 1, 4, 6, where the last entry is the row count. When from is the number of messages,
// only the resize has an effect.
void MessageListModel::renumberFrom(qsizetype from)
{
    m_firstRow.resize(m_rows.size() + 1);
    for (qsizetype i = from; i < m_rows.size(); ++i)
        m_firstRow[i + 1] = m_firstRow[i] + int(m_rows[i].pieces.size());
}

// One message changed in place: its rows change, and rows are added or removed
// where its number of pieces changed.
void MessageListModel::replaceRow(qsizetype message, Row &&row)
{
    // Rows come and go at the end of the message's own rows. For a message starting at row 4 that
    // goes from 2 pieces to 5, rows 6 to 8 are inserted and 4 to 5 reported as changed; from 5 to
    // 2, rows 6 to 8 are removed.
    const int first = m_firstRow[message];
    const int oldRows = int(m_rows[message].pieces.size());
    const int newRows = int(row.pieces.size());
    if (newRows > oldRows)
        beginInsertRows({}, first + oldRows, first + newRows - 1);
    else if (newRows < oldRows)
        beginRemoveRows({}, first + newRows, first + oldRows - 1);
    m_rows[message] = std::move(row);
    if (newRows != oldRows) {
        // The later starts, the total at the end included, shift before the end call, because the
        // view may then ask for rowCount() and data().
        for (qsizetype i = message + 1; i < m_firstRow.size(); ++i)
            m_firstRow[i] += newRows - oldRows;
        newRows > oldRows ? endInsertRows() : endRemoveRows();
    }
    emit dataChanged(index(first), index(first + std::min(oldRows, newRows) - 1));
}

// Changed in place where both have a message, then inserted or removed.
void MessageListModel::replaceRows(int first, qsizetype oldCount, QList<ChatMessage> &messages,
                                   qsizetype from, qsizetype newCount)
{
    // A message equal to its new one keeps its id and rendered text.
    const qsizetype common = std::min(oldCount, newCount);
    // The new rows are collected before any is put in place, since one signal for all of them is
    // right only if no message changes its number of rows.
    QList<std::pair<qsizetype, Row>> changed;
    bool sameRowCounts = true;
    for (qsizetype i = 0; i < common; ++i) {
        if (sameMessage(m_rows[first + i].message, messages[from + i])) {
            keepText(m_rows[first + i], messages[from + i]);
            continue;
        }
        Row row = makeRow(std::move(messages[from + i]));
        sameRowCounts = sameRowCounts && row.pieces.size() == m_rows[first + i].pieces.size();
        changed.append({first + i, std::move(row)});
    }
    if (sameRowCounts && !changed.isEmpty()) {
        // The usual case, one piece each: one change for the whole stretch.
        const int firstRow = m_firstRow[changed.first().first];
        const int lastRow = m_firstRow[changed.last().first + 1] - 1;
        for (auto &[message, row] : changed)
            m_rows[message] = std::move(row);
        // The range runs from the first changed message to the last and may take in unchanged ones
        // between them. m_firstRow stays valid, as no count changed.
        emit dataChanged(index(firstRow), index(lastRow));
    } else {
        // Each call shifts the starts of the messages after it, and the next call reads the
        // shifted ones.
        for (auto &[message, row] : changed)
            replaceRow(message, std::move(row));
    }

    const qsizetype tail = first + common;
    // Read only now, after replaceRow may have shifted it. It also holds for a tail past the last
    // message, where the entry is the row count.
    const int tailRow = m_firstRow[tail];
    if (newCount > common) {
        QList<Row> added = makeRows(messages, from + common, newCount - common);
        int rows = 0;
        for (const Row &row : added)
            rows += int(row.pieces.size());
        // The pieces had to be counted first, as the view is told in rows: with 4 rows before the
        // tail, new messages of 2 and 1 pieces become rows 4 to 6.
        beginInsertRows({}, tailRow, tailRow + rows - 1);
        // This insert fills the gap with copies of one value, so empty rows open it and the
        // finished ones are moved in.
        m_rows.insert(tail, newCount - common, Row{});
        std::move(added.begin(), added.end(), m_rows.begin() + tail);
        // Must come before endInsertRows(), after which the view relies on the new row count.
        renumberFrom(tail);
        endInsertRows();
    } else if (oldCount > common) {
        // The start of the message after the removed ones gives the end of the range: with starts
        // 0, 1, 4, 6, removing messages 1 and 2 takes rows 1 to 5. It is read before renumberFrom
        // changes it.
        beginRemoveRows({}, tailRow, m_firstRow[first + oldCount] - 1);
        m_rows.remove(tail, oldCount - common);
        renumberFrom(tail);
        endRemoveRows();
    }
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    // A list's rows have no children, so a valid parent has none. m_firstRow starts as a single 0,
    // which makes an empty model count 0.
    return parent.isValid() ? 0 : m_firstRow.last();
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Finds the last start not above the row. With starts 0, 1, 4, 6, row 3 stops at the 4 and
    // steps back to the 1: message 1, piece 2. The final entry exceeds every valid row, so the
    // result is always a message.
    const auto at = std::upper_bound(m_firstRow.begin(), m_firstRow.end(), index.row()) - 1;
    const qsizetype messageIndex = at - m_firstRow.begin();
    const Row &row = m_rows[messageIndex];
    const qsizetype pieceIndex = index.row() - *at;
    const Piece &piece = row.pieces[pieceIndex];
    // Only roles that give text or language render the piece; asking for its kind or position
    // leaves it pending.
    if (role == Qt::DisplayRole || role == ContentRole || role == RichTextRole ||
        role == CodeLanguageRole)
        renderFormatted(row, piece);
    switch (role) {
    case MessageIdRole:
        return row.message.id.toString(QUuid::WithoutBraces);
    case RoleRole:
        return row.message.role;
    case Qt::DisplayRole:
    case ContentRole:
        if (piece.shown == RowSource::Code)
            return piece.code;
        // A copy of a piece at most: a row on screen that shared the transcript's
        // storage would make the transcript's next growth copy it whole.
        return QStringView(row.message.content)
            .sliced(piece.range.start, piece.range.length)
            .toString();
    case RichTextRole:
        if (piece.shown == RowSource::Code)
            return piece.code.toHtmlEscaped();
        // Rendered once and kept in the piece. The test is for null, so a result that is empty but
        // not null is not rendered again.
        if (piece.richText.isNull())
            piece.richText = renderInlineMarkdown(
                QStringView(row.message.content).sliced(piece.range.start, piece.range.length));
        return piece.richText;
    case MessageIndexRole:
        return int(messageIndex);
    case FirstPieceRole:
        return pieceIndex == 0;
    case LastPieceRole:
        return pieceIndex == row.pieces.size() - 1;
    case AfterBlankLineRole:
        return piece.range.afterBlankLine;
    case PieceKindRole:
        return piece.shown == RowSource::Code       ? QStringLiteral("code")
               : piece.shown == RowSource::RichText ? QStringLiteral("formatted")
                                                    : QStringLiteral("inline");
    case CodeLanguageRole:
        return piece.language;
    case UsageLineRole:
    case UsageDetailRole:
    case ReasoningRole: {
        const auto extras = m_extras.constFind(row.message.id);
        if (extras == m_extras.cend())
            return QString();
        if (role == ReasoningRole)
            return pieceIndex == 0 ? extras->reasoning : QString();
        // A message with a single piece is both first and last, so its one row carries the
        // reasoning and the usage.
        if (pieceIndex != row.pieces.size() - 1)
            return QString();
        return role == UsageLineRole ? extras->usageLine : extras->usageDetail;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    // Replaces the default names, so Qt::DisplayRole has none here; "content" gives the same
    // value.
    return {
        {MessageIdRole, "messageId"},       {RoleRole, "role"},
        {ContentRole, "content"},           {RichTextRole, "richText"},
        {MessageIndexRole, "messageIndex"}, {FirstPieceRole, "firstPiece"},
        {LastPieceRole, "lastPiece"},       {AfterBlankLineRole, "afterBlankLine"},
        {PieceKindRole, "pieceKind"},       {CodeLanguageRole, "codeLanguage"},
        {UsageLineRole, "usageLine"},       {UsageDetailRole, "usageDetail"},
        {ReasoningRole, "reasoning"},
    };
}
