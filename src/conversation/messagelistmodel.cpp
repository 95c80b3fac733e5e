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
    const QString previous = std::exchange(m_transcript, transcript);
    QList<ChatMessage> messages = parseMessages(transcript);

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
        !transcript.startsWith(previous)) {
        // Nothing in common and not an append: another transcript took its place.
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(newCount);
        for (ChatMessage &message : messages)
            m_rows.append(Row{std::move(message), {}});
        endResetModel();
    } else {
        replaceRows(int(prefix), oldCount - prefix - suffix, messages, newCount - prefix - suffix);
    }
    if (oldCount != newCount)
        emit countChanged();
    emit transcriptChanged();
}

// Rows [first, first + oldCount) become messages [first, first + newCount):
// changed in place where both have a row, then inserted or removed.
void MessageListModel::replaceRows(int first, qsizetype oldCount, QList<ChatMessage> &messages,
                                   qsizetype newCount)
{
    const qsizetype common = std::min(oldCount, newCount);
    for (qsizetype i = first; i < first + common; ++i)
        m_rows[i] = Row{std::move(messages[i]), {}};
    if (common > 0)
        emit dataChanged(index(first), index(int(first + common - 1)));

    const int tail = int(first + common);
    if (newCount > common) {
        beginInsertRows({}, tail, int(first + newCount - 1));
        m_rows.insert(tail, newCount - common, Row{});
        for (qsizetype i = tail; i < first + newCount; ++i)
            m_rows[i] = Row{std::move(messages[i]), {}};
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
        {MessageIdRole, "messageId"},
        {RoleRole, "role"},
        {ContentRole, "content"},
        {RichTextRole, "richText"},
    };
}
