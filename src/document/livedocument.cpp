#include "livedocument.h"
#include "documentqtworkarounds.h"
#include "hugepages.h"
#include "uuidtext.h"

#include <algorithm>

LiveDocument::LiveDocument(ConfaboDocument value, QObject *parent)
    : QObject(parent), m_value(std::move(value))
{
}

QString LiveDocument::activeBotIdText() const
{
    return UuidText::toText(m_value.activeBotId);
}

void LiveDocument::setActiveBotId(const QUuid &id)
{
    if (id == m_value.activeBotId)
        return;
    m_value.activeBotId = id;
    touch();
    emit activeBotIdChanged();
}

void LiveDocument::settleActiveBotId(const QUuid &id)
{
    if (id == m_value.activeBotId)
        return;
    m_value.activeBotId = id;
    emit activeBotIdChanged();
}

void LiveDocument::replaceValue(ConfaboDocument value)
{
    const bool botChanged = value.activeBotId != m_value.activeBotId;
    const bool textChanged = value.messages != m_value.messages;
    m_value = std::move(value);
    if (textChanged) {
        ++m_messagesRevision;
        m_lastAppendFrom = -1;
    }
    const bool wasEdited = isEdited();
    m_savedRevision = m_revision;
    if (textChanged)
        emit messagesChanged();
    if (botChanged)
        emit activeBotIdChanged();
    if (wasEdited)
        emit editedChanged();
}

void LiveDocument::setActiveBotIdText(const QString &id)
{
    if (const std::optional<QUuid> parsed = UuidText::parse(id))
        setActiveBotId(*parsed);
}

void LiveDocument::appendMessages(const QString &text)
{
    if (text.isEmpty())
        return;
    write({text});
    announceAppend();
}

void LiveDocument::write(std::initializer_list<QStringView> parts)
{
    QString &messages = m_value.messages;
    qsizetype size = messages.size();
    for (const QStringView part : parts)
        size += part.size();
    m_lastAppendFrom = messages.size();
    ++m_messagesRevision;
    const qsizetype room = std::max(size, messages.size() + messages.size() / 2);
    // The transcript's storage may be shared: with the messages of an open window,
    // or with a save still reading the text it was given. The turn goes into the
    // room after it rather than into a copy of it all.
    if (!messages.isDetached() && QtWorkarounds::appendInPlace(messages, parts))
        return;
    if (!messages.isDetached() && size > messages.capacity())
        emit messagesAboutToMove();
    if (!messages.isDetached()) {
        // Room for more, so that the turns that follow are not a copy each, and
        // huge pages under a big text: megabytes faulted in 4 KiB at a time cost
        // far more than copying them.
        QString grown;
        grown.reserve(room);
        preferHugePages(grown.data(), grown.capacity() * qsizetype(sizeof(QChar)));
        grown += messages;
        messages = std::move(grown);
    } else if (size > messages.capacity()) {
        // Grown in place: a big buffer's pages move to the larger one unread and
        // uncopied, and only the new part is faulted in.
        messages.reserve(room);
        preferHugePages(messages.data(), messages.capacity() * qsizetype(sizeof(QChar)));
    }
    for (const QStringView part : parts)
        messages += part;
}

void LiveDocument::announceAppend()
{
    touch();
    emit messagesChanged();
}

void LiveDocument::appendResponse(const QString &block)
{
    appendMessages(block);
    emit responseAppended();
}

void LiveDocument::appendResponse(MessageRole role, QString text)
{
    write({u"\n\n", transcriptPrefix(role), text});
    // Followers of the transcript copy parts of it: the reply is not kept twice meanwhile.
    text = QString();
    announceAppend();
    emit responseAppended();
}

LiveDocument::GrownTranscript LiveDocument::grow(const QString &transcript, quint64 revision,
                                                 MessageRole role, QString text)
{
    const QStringView prefix = transcriptPrefix(role);
    const qsizetype size = transcript.size() + 2 + prefix.size() + text.size();
    GrownTranscript grown;
    grown.revision = revision;
    grown.from = transcript.size();
    // The same room for the turns that follow as an append in place leaves.
    grown.text.reserve(std::max(size, transcript.size() + transcript.size() / 2));
    preferHugePages(grown.text.data(), grown.text.capacity() * qsizetype(sizeof(QChar)));
    grown.text += transcript;
    grown.text += u"\n\n";
    grown.text += prefix;
    grown.text += text;
    text = QString();
    grown.resume = appendResumePoint(transcript);
    if (grown.resume >= 0)
        grown.tail = parseSharedMessages(grown.text, grown.resume);
    return grown;
}

void LiveDocument::appendGrown(GrownTranscript grown)
{
    if (grown.revision != m_messagesRevision) {
        write({QStringView(grown.text).sliced(grown.from)});
        grown.text = QString();
    } else {
        m_lastAppendFrom = m_value.messages.size();
        ++m_messagesRevision;
        m_value.messages = std::move(grown.text);
        if (grown.resume >= 0) {
            m_parsedRevision = m_messagesRevision;
            m_parsedTail.emplace(grown.resume, std::move(grown.tail));
        }
    }
    announceAppend();
    m_parsedTail.reset();
    emit responseAppended();
}

std::optional<std::pair<qsizetype, QList<ChatMessage>>> LiveDocument::takeParsedTail()
{
    if (m_parsedRevision != m_messagesRevision)
        return std::nullopt;
    return std::exchange(m_parsedTail, std::nullopt);
}

void LiveDocument::markSaved(quint64 revision)
{
    const bool wasEdited = isEdited();
    m_savedRevision = revision;
    if (wasEdited != isEdited())
        emit editedChanged();
}

void LiveDocument::markEdited()
{
    touch();
}

void LiveDocument::touch()
{
    const bool wasEdited = isEdited();
    ++m_revision;
    emit changed();
    if (!wasEdited)
        emit editedChanged();
}

void LiveDocument::beginRequest()
{
    if (m_pendingRequests++ == 0)
        emit pendingRequestsChanged();
}

void LiveDocument::endRequest()
{
    if (--m_pendingRequests == 0)
        emit pendingRequestsChanged();
}
