#include "streamedtext.h"
#include "streamedblocks.h"

namespace {

// Where the open row is cut, or -1 to keep it open: after the first line break
// once it holds a row's length, else (a very long line) after the last line
// break or space short of the longest row. The open row always keeps some text,
// so that no empty line shows below.
qsizetype closingPoint(QStringView row)
{
    if (row.size() <= StreamedText::rowLength)
        return -1;
    const qsizetype lineBreak = row.indexOf(u'\n', StreamedText::rowLength - 1);
    if (lineBreak >= 0 && lineBreak + 1 < row.size() && lineBreak < StreamedText::longestRow)
        return lineBreak + 1;
    if (row.size() <= StreamedText::longestRow)
        return -1;
    const QStringView head = row.first(StreamedText::longestRow);
    qsizetype cut = head.lastIndexOf(u'\n') + 1;
    if (cut == 0)
        cut = head.lastIndexOf(u' ') + 1;
    if (cut == 0)
        cut = StreamedText::longestRow;
    if (row.at(cut).isLowSurrogate())
        --cut; // a character is never split across rows
    return cut;
}

} // namespace

StreamedText::StreamedText(QObject *parent) : QAbstractListModel(parent)
{
    m_letGo.setInterval(16);
    connect(&m_letGo, &QTimer::timeout, this, &StreamedText::letGoOfSome);
}

// The rows that close in the open row's text, in order; what is left stays open.
QList<StreamedText::Closed> StreamedText::closeRows(QStringView open)
{
    using StreamedBlocks::ListCuts;
    QList<Closed> closed;
    for (;;) {
        qsizetype blockEnd = m_formatted ? StreamedBlocks::blockEnd(open) : -1;
        if (blockEnd <= 0 && m_formatted && open.size() > longestRow)
            blockEnd = StreamedBlocks::blockEnd(open, ListCuts::BetweenItems); // a long list
        if (blockEnd > 0) {
            closed.append(
                {open.first(blockEnd).toString(), StreamedBlocks::format(open.first(blockEnd))});
            open = open.sliced(blockEnd);
            continue;
        }
        // Plain, or a block too long to wait for: it is shown as written. A cut
        // inside a block loses track of where blocks end: the rest stays plain.
        const qsizetype cut = m_formatted && open.size() <= longestRow ? -1 : closingPoint(open);
        if (cut <= 0)
            return closed;
        m_formatted = false;
        closed.append({open.first(cut).toString(), {}});
        open = open.sliced(cut);
    }
}

void StreamedText::append(QStringView text)
{
    if (text.isEmpty())
        return;
    letGoOfAll();
    if (m_rows.isEmpty()) {
        beginInsertRows({}, 0, 0);
        m_rows.append(QString());
        m_richRows.append(StreamedBlocks::StreamedBlock());
        endInsertRows();
        emit isEmptyChanged();
    }
    const int open = int(m_rows.size() - 1);
    m_rows.last() += text;
    // A frame may bring many lines: each row that fills closes, and only the last stays open.
    QList<Closed> closed = closeRows(m_rows.last());
    if (closed.isEmpty()) {
        emit dataChanged(index(open), index(open), {TextRole});
        return;
    }
    qsizetype kept = 0;
    for (const Closed &row : closed)
        kept += row.text.size();
    QString last = m_rows.last().sliced(kept);
    // The open row's view keeps showing the text it closed with as it was, plain:
    // a view formats a row only once it is in sight.
    m_rows.last() = std::move(closed.first().text);
    m_richRows.last() = std::move(closed.first().format);
    // Closed before the rows after it come: a view reads it now, without its break.
    m_closedRows = open + 1;
    emit dataChanged(index(open), index(open),
                     {TextRole, RichTextRole, IsCodeRole, CodeRole, LanguageRole});
    beginInsertRows({}, open + 1, open + int(closed.size()));
    for (qsizetype i = 1; i < closed.size(); ++i) {
        m_rows.append(std::move(closed[i].text));
        m_richRows.append(std::move(closed[i].format));
    }
    m_rows.append(std::move(last));
    m_richRows.append(StreamedBlocks::StreamedBlock());
    endInsertRows();
}

void StreamedText::clear()
{
    if (isEmpty())
        return;
    m_lettingGo = true;
    // Letting go first: a view that hears the text emptied knows then why.
    emit lettingGoChanged();
    emit isEmptyChanged();
    m_letGo.start();
}

// From the end: the rows above keep their places.
void StreamedText::letGoOfSome()
{
    const int count = int(m_rows.size());
    const int first = std::max(0, count - rowsLetGoAtOnce);
    if (first < count) {
        beginRemoveRows({}, first, count - 1);
        m_rows.resize(first);
        m_richRows.resize(first);
        endRemoveRows();
    }
    if (!m_rows.isEmpty())
        return;
    m_letGo.stop();
    m_lettingGo = false;
    m_closedRows = 0;
    emit lettingGoChanged();
}

// A new text while the last one's rows are still going: they go at once.
void StreamedText::letGoOfAll()
{
    if (!m_lettingGo)
        return;
    m_letGo.stop();
    beginResetModel();
    m_rows.clear();
    m_richRows.clear();
    endResetModel();
    m_lettingGo = false;
    m_closedRows = 0;
    emit lettingGoChanged();
}

QString StreamedText::text() const
{
    return m_lettingGo ? QString() : m_rows.join(QString());
}

int StreamedText::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StreamedText::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const StreamedBlocks::StreamedBlock &format = m_richRows.at(index.row());
    switch (role) {
    case RichTextRole:
        return format.richText;
    case IsCodeRole:
        return format.isCode;
    case CodeRole:
        return format.code;
    case LanguageRole:
        return format.language;
    default:
        break;
    }
    if (role != TextRole)
        return {};
    const QString &row = m_rows.at(index.row());
    // The view shows the break between rows by the rows themselves.
    const bool closedRow = index.row() + 1 < m_rows.size() || index.row() < m_closedRows;
    return row.endsWith(u'\n') && closedRow ? row.chopped(1) : row;
}

QHash<int, QByteArray> StreamedText::roleNames() const
{
    return {{TextRole, "rowText"},
            {RichTextRole, "rowRichText"},
            {IsCodeRole, "rowIsCode"},
            {CodeRole, "rowCode"},
            {LanguageRole, "rowLanguage"}};
}
