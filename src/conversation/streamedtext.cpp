#include "streamedtext.h"

namespace {

// Where a row that grew past its length is cut: after its last line break short
// of its end, else (a very long line) after its last space; -1 to keep it open.
// The open row always keeps some text, so that no empty line shows below.
qsizetype closingPoint(const QString &row)
{
    if (row.size() < StreamedText::rowLength)
        return -1;
    const qsizetype lineBreak = row.lastIndexOf(u'\n', row.size() - 2);
    if (lineBreak >= 0)
        return lineBreak + 1;
    if (row.size() < StreamedText::longestRow)
        return -1;
    const qsizetype space = row.lastIndexOf(u' ', row.size() - 2);
    qsizetype cut = space >= 0 ? space + 1 : row.size() - 1;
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
    m_rows.last() += text;
    const int last = int(m_rows.size() - 1);
    const qsizetype cut = closingPoint(m_rows.last());
    if (cut > 0) {
        QString rest = m_rows.last().mid(cut);
        m_rows.last().truncate(cut);
        emit dataChanged(index(last), index(last), {TextRole});
        beginInsertRows({}, last + 1, last + 1);
        m_rows.append(std::move(rest));
        endInsertRows();
        return;
    }
    emit dataChanged(index(last), index(last), {TextRole});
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
