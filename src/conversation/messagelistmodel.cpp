/*
 * Keeps the model's messages in step with a document's transcript while sharing its storage. The
 * document's messagesAboutToMove signal leads to releaseTranscript, which swaps the rows' shared
 * texts for offsets; messagesChanged leads to followDocument, which restores them with rebase and
 * then parses either the tail (appendTail) or everything (replaceAll). Both ways end in
 * replaceRows or a model reset. m_base and m_shownSize describe the transcript the rows point
 * into, so m_base may move on only after rebase has used the old value.
 */
#include "messagelistmodel.h"

#include "documentqtworkarounds.h"
#include "livedocument.h"
#include "markdownrenderer.h"

#include <utility>

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

// Returns a reference, so the empty case needs a static string. A destroyed document clears the
// QPointer, and the transcript then reads as empty.
const QString &MessageListModel::text() const
{
    static const QString none;
    return m_document ? m_document->messages() : none;
}

void MessageListModel::setDocument(LiveDocument *document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_documentRevision = 0;
    if (m_document)
        connect(m_document, &LiveDocument::messagesChanged, this,
                &MessageListModel::followDocument);
    if (m_document)
        connect(m_document, &LiveDocument::messagesAboutToMove, this,
                &MessageListModel::releaseTranscript);
    emit documentChanged();
    const qsizetype oldCount = m_rows.size();
    m_shownSize = text().size();
    if (m_document)
        m_documentRevision = m_document->messagesRevision();
    replaceAll(false);
    m_base = text().constData();
    if (oldCount != m_rows.size())
        emit countChanged();
    emit transcriptChanged();
}

void MessageListModel::setFormatted(bool formatted)
{
    if (formatted == m_formatted)
        return;
    m_formatted = formatted;
    // Every reply's rows change: start over, as for another transcript.
    beginResetModel();
    QList<ChatMessage> messages;
    messages.reserve(m_rows.size());
    for (Row &row : m_rows)
        messages.append(std::move(row.message));
    // The messages were moved out whole, ids included, so m_extras still finds its entries after
    // the rows are rebuilt.
    m_rows = makeRows(messages, 0, messages.size());
    renumberFrom(0);
    endResetModel();
    emit formattedChanged();
    emit transcriptChanged();
}

// With 100 characters shown at revision 7, a change counts as an append only at revision 8 with an
// append from 100. At revision 9 a change was missed, and the transcript is parsed whole.
void MessageListModel::followDocument()
{
    const qsizetype oldCount = m_rows.size();
    const qsizetype previousSize = m_shownSize;
    // Exact without comparing texts: the document counts its changes and says
    // where its last one appended.
    const bool appended = m_document->messagesRevision() == m_documentRevision + 1 &&
                          m_document->lastAppendFrom() == previousSize;
    m_documentRevision = m_document->messagesRevision();
    m_shownSize = text().size();
    // Released rows have empty texts and must get them back before any comparison. After a change
    // that was no append, the restored slices may hold other text; replaceAll then finds them
    // unequal and replaces those rows.
    if (appended || !m_released.empty())
        rebase(previousSize);
    if (!appended || m_rows.isEmpty() || !appendTail(previousSize))
        replaceAll(appended);
    m_base = text().constData();
    if (oldCount != m_rows.size())
        emit countChanged();
    emit transcriptChanged();
}

bool MessageListModel::appendTail(qsizetype previousSize)
{
    const QStringView previous = QStringView(text()).first(previousSize);
    const qsizetype resume = appendResumePoint(previous);
    if (resume < 0)
        return false;
    // The messages from the resume point on are parsed again, so their old rows are the last
    // oldTail ones.
    const qsizetype oldTail = countMessages(previous.sliced(resume));
    // A long reply comes parsed from the worker that wrote it into the transcript.
    std::optional<std::pair<qsizetype, QList<ChatMessage>>> parsed = m_document->takeParsedTail();
    QList<ChatMessage> tail = parsed && parsed->first == resume
                                  ? std::move(parsed->second)
                                  : parseSharedMessages(text(), resume);
    const qsizetype first = m_rows.size() - oldTail;
    qsizetype same = 0;
    while (same < std::min(oldTail, tail.size()) &&
           sameMessage(m_rows[first + same].message, tail[same]))
        ++same;
    // With 10 rows, an oldTail of 1 and a new tail of 2 whose first message is unchanged, this
    // inserts one message at 10. Had that message grown, rows 9 to 9 would be replaced and one
    // added. Unchanged rows need no keepText, since rebase has already moved them.
    replaceRows(int(first + same), oldTail - same, tail, same, tail.size() - same);
    return true;
}

void MessageListModel::replaceAll(bool extendsPrevious)
{
    QList<ChatMessage> messages = parseSharedMessages(text());
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = messages.size();
    const qsizetype shorter = std::min(oldCount, newCount);
    qsizetype prefix = 0;
    while (prefix < shorter && sameMessage(m_rows[prefix].message, messages[prefix])) {
        keepText(m_rows[prefix], messages[prefix]);
        ++prefix;
    }
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps a message from being matched twice: from one "A" to two
    // equal ones, the prefix takes the old row and the suffix stays 0, so one message is inserted.
    while (suffix < shorter - prefix &&
           sameMessage(m_rows[oldCount - 1 - suffix].message, messages[newCount - 1 - suffix])) {
        keepText(m_rows[oldCount - 1 - suffix], messages[newCount - 1 - suffix]);
        ++suffix;
    }

    if (prefix == 0 && suffix == 0 && oldCount > 0 && newCount > 0 && !extendsPrevious) {
        // Nothing in common and not an append: another transcript took its place.
        beginResetModel();
        // Nothing matched at either end, so keepText has taken no text out of messages and all of
        // them are still whole.
        m_rows = makeRows(messages, 0, newCount);
        m_extras.clear();
        renumberFrom(0);
        endResetModel();
    } else {
        replaceRows(int(prefix), oldCount - prefix - suffix, messages, prefix,
                    newCount - prefix - suffix);
    }
}

// Call only for equal messages: the row keeps its id and pieces, whose offsets fit the new text
// only because it is the same.
void MessageListModel::keepText(Row &row, ChatMessage &message)
{
    // Equal text, held in the transcript now shown, so that the one replaced can go.
    row.message.content = std::move(message.content);
}

qsizetype MessageListModel::offsetInShown(const QString &content) const
{
    // As addresses: a row's text may lie in storage of its own.
    const quintptr from = quintptr(m_base);
    const quintptr start = quintptr(content.constData());
    if (!m_base || start < from || start >= from + quintptr(m_shownSize) * sizeof(QChar))
        return -1;
    // Addresses count bytes and a QChar has two, so a text 20 bytes past m_base starts at 10. It
    // must also end within the shown length, or it is not taken as part of the transcript.
    const qsizetype at = qsizetype((start - from) / sizeof(QChar));
    return at + content.size() <= m_shownSize ? at : -1;
}

void MessageListModel::releaseTranscript()
{
    // Only where each text was is kept: with no other sharer, the transcript then
    // grows in place instead of being copied whole.
    m_released.assign(size_t(m_rows.size()), {-1, 0});
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QString &content = m_rows[i].message.content;
        const qsizetype at = offsetInShown(content);
        if (at < 0)
            continue;
        // From here until rebase the piece ranges reach past the emptied content, so the rows'
        // texts must not be read in between.
        m_released[size_t(i)] = {at, content.size()};
        content = QString();
    }
}

void MessageListModel::rebase(qsizetype previousSize)
{
    // The transcript moved to a larger buffer: the rows follow it, or they would
    // keep the old one alive beside it.
    const QString &now = text();
    const auto released = std::exchange(m_released, {});
    if (now.constData() == m_base && released.empty())
        return;
    // followDocument has already stored the new length, but offsetInShown must measure against the
    // old buffer, so the old length is put back for the loop.
    m_shownSize = previousSize;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QString &content = m_rows[i].message.content;
        const auto [at, length] = size_t(i) < released.size()
                                      ? released[size_t(i)]
                                      : std::pair{offsetInShown(content), content.size()};
        if (at >= 0 && at + length <= now.size())
            content = QtWorkarounds::sharedSlice(now, QStringView(now).sliced(at, length));
    }
    m_shownSize = now.size();
}

QList<ChatMessage> MessageListModel::messageList() const
{
    QList<ChatMessage> messages;
    messages.reserve(m_rows.size());
    for (const Row &row : m_rows)
        messages.append(row.message);
    return messages;
}

QString MessageListModel::messageText(int messageIndex) const
{
    if (messageIndex < 0 || messageIndex >= m_rows.size())
        return {};
    return m_rows[messageIndex].message.content;
}

void MessageListModel::setReplyExtras(int messageIndex, const ReplyExtras &extras)
{
    if (messageIndex < 0 || messageIndex >= m_rows.size())
        return;
    m_extras.insert(m_rows[messageIndex].message.id, extras);
    // Reports all rows of the message, since the usage belongs to its last row and the reasoning
    // to its first. With row starts 0, 2, 3, message 0 covers rows 0 to 1.
    emit dataChanged(index(m_firstRow[messageIndex]), index(m_firstRow[messageIndex + 1] - 1),
                     {UsageLineRole, UsageDetailRole, ReasoningRole});
}

int MessageListModel::firstRowOfMessage(int messageIndex) const
{
    if (messageIndex < 0 || messageIndex >= m_rows.size())
        return -1;
    return m_firstRow[messageIndex];
}

QList<MessageListModel::RowSource> MessageListModel::rowSources() const
{
    QList<RowSource> sources;
    sources.reserve(rowCount());
    for (const Row &row : m_rows) {
        for (qsizetype i = 0; i < row.pieces.size(); ++i) {
            const Piece &piece = row.pieces[i];
            // An inline piece is never pending; its richText is passed on as it is, null until
            // data() first renders it.
            const bool rendered = !piece.formattedPending;
            sources.append({row.message.content, piece.range.start, piece.range.length, piece.shown,
                            !rendered                        ? QString()
                            : piece.shown == RowSource::Code ? piece.code
                                                             : piece.richText,
                            i});
        }
    }
    return sources;
}
