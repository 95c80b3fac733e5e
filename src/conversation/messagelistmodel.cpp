#include "messagelistmodel.h"

#include "markdownrenderer.h"

#include <utility>

namespace {

bool sameMessage(const ChatMessage &a, const ChatMessage &b)
{
    return a.role == b.role && a.content == b.content;
}

} // namespace

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

void MessageListModel::setTranscript(const QString &transcript)
{
    if (transcript.size() == m_transcript.size() &&
        (transcript.constData() == m_transcript.constData() || transcript == m_transcript))
        return;
    const qsizetype oldCount = m_rows.size();
    const QString previous = std::exchange(m_transcript, transcript);
    // A reply or a sent message only adds to the end: the rows before the last
    // open block stay as they are, so only that block and the new text are parsed.
    const bool extends = !m_rows.isEmpty() && transcript.size() > previous.size() &&
                         QStringView(transcript).startsWith(previous);
    if (!extends || !appendTail(previous.size()))
        replaceAll(previous);
    if (oldCount != m_rows.size())
        emit countChanged();
    emit transcriptChanged();
}

bool MessageListModel::appendTail(qsizetype previousSize)
{
    const QStringView previous = QStringView(m_transcript).first(previousSize);
    const qsizetype resume = appendResumePoint(previous);
    if (resume < 0)
        return false;
    const qsizetype oldTail = parseMessages(previous.sliced(resume)).size();
    QList<ChatMessage> tail = parseMessages(QStringView(m_transcript).sliced(resume));
    const qsizetype first = m_rows.size() - oldTail;
    qsizetype same = 0;
    while (same < std::min(oldTail, tail.size()) &&
           sameMessage(m_rows[first + same].message, tail[same]))
        ++same;
    replaceRows(int(first + same), oldTail - same, tail, same, tail.size() - same);
    return true;
}

void MessageListModel::replaceAll(const QString &previous)
{
    QList<ChatMessage> messages = parseMessages(m_transcript);
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = messages.size();
    const qsizetype shorter = std::min(oldCount, newCount);
    qsizetype prefix = 0;
    while (prefix < shorter && sameMessage(m_rows[prefix].message, messages[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           sameMessage(m_rows[oldCount - 1 - suffix].message, messages[newCount - 1 - suffix]))
        ++suffix;

    if (prefix == 0 && suffix == 0 && oldCount > 0 && newCount > 0 &&
        !m_transcript.startsWith(previous)) {
        // Nothing in common and not an append: another transcript took its place.
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(newCount);
        for (ChatMessage &message : messages)
            m_rows.append(Row{std::move(message), {}});
        endResetModel();
    } else {
        replaceRows(int(prefix), oldCount - prefix - suffix, messages, prefix,
                    newCount - prefix - suffix);
    }
}

// Changed in place where both have a row, then inserted or removed.
void MessageListModel::replaceRows(int first, qsizetype oldCount, QList<ChatMessage> &messages,
                                   qsizetype from, qsizetype newCount)
{
    // A row equal to its new message keeps its id and rendered text.
    const qsizetype common = std::min(oldCount, newCount);
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype i = 0; i < common; ++i) {
        if (sameMessage(m_rows[first + i].message, messages[from + i]))
            continue;
        m_rows[first + i] = Row{std::move(messages[from + i]), {}};
        if (firstChanged < 0)
            firstChanged = i;
        lastChanged = i;
    }
    if (firstChanged >= 0)
        emit dataChanged(index(int(first + firstChanged)), index(int(first + lastChanged)));

    const int tail = int(first + common);
    if (newCount > common) {
        beginInsertRows({}, tail, int(first + newCount - 1));
        m_rows.insert(tail, newCount - common, Row{});
        for (qsizetype i = common; i < newCount; ++i)
            m_rows[first + i] = Row{std::move(messages[from + i]), {}};
        endInsertRows();
    } else if (oldCount > common) {
        beginRemoveRows({}, tail, int(first + oldCount - 1));
        m_rows.remove(tail, oldCount - common);
        endRemoveRows();
    }
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case MessageIdRole:
        return row.message.id.toString(QUuid::WithoutBraces);
    case RoleRole:
        return row.message.role;
    case Qt::DisplayRole:
    case ContentRole:
        return row.message.content;
    case MessageIndexRole:
        return index.row();
    case RichTextRole:
        if (row.richText.isNull())
            row.richText = renderInlineMarkdown(row.message.content);
        return row.richText;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        {MessageIdRole, "messageId"},       {RoleRole, "role"},
        {ContentRole, "content"},           {RichTextRole, "richText"},
        {MessageIndexRole, "messageIndex"},
    };
}
