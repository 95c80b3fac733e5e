#include "streamedtext.h"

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

void StreamedText::append(QStringView text)
{
    if (text.isEmpty())
        return;
    if (m_rows.isEmpty()) {
        beginInsertRows({}, 0, 0);
        m_rows.append(QString());
        endInsertRows();
        emit isEmptyChanged();
    }
    const int open = int(m_rows.size() - 1);
    m_rows.last() += text;
    // A frame may bring many lines: each row that fills closes, and only the last stays open.
    QList<QString> closed;
    QStringView rest(m_rows.last());
    for (qsizetype cut = closingPoint(rest); cut > 0; cut = closingPoint(rest)) {
        closed.append(rest.first(cut).toString());
        rest = rest.sliced(cut);
    }
    if (closed.isEmpty()) {
        emit dataChanged(index(open), index(open), {TextRole});
        return;
    }
    QString last = rest.toString();
    m_rows.last() = std::move(closed.first());
    emit dataChanged(index(open), index(open), {TextRole});
    beginInsertRows({}, open + 1, open + int(closed.size()));
    for (qsizetype i = 1; i < closed.size(); ++i)
        m_rows.append(std::move(closed[i]));
    m_rows.append(std::move(last));
    endInsertRows();
}

void StreamedText::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    emit isEmptyChanged();
}

QString StreamedText::text() const
{
    return m_rows.join(QString());
}

int StreamedText::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StreamedText::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != TextRole)
        return {};
    const QString &row = m_rows.at(index.row());
    // The view shows the break between rows by the rows themselves.
    return row.endsWith(u'\n') && index.row() + 1 < m_rows.size() ? row.chopped(1) : row;
}

QHash<int, QByteArray> StreamedText::roleNames() const
{
    return {{TextRole, "rowText"}};
}
