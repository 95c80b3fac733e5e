// Sending a turn, sending again, and what a reply brings besides its text.

#include "apikey.h"
#include "conversation.h"
#include "preferences.h"
#include "usageledger.h"
#include "usagetext.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A reply this long takes frames to write into the transcript.
constexpr qsizetype growInBackgroundFrom = 1024 * 1024;

} // namespace

void Conversation::send()
{
    const QString text = trimmedWhitespace(m_draft).toString();
    if (text.isEmpty() || !m_document || isAwaitingReply())
        return;
    const std::optional<BotSnapshot> bot = activeBot();
    if (!bot)
        return;

    m_document->appendMessages(
        transcriptBlock(MessageRole::User, text, m_document->messages().isEmpty()));
    setDraft(QString());
    request(*bot, sentMessages());
}

QList<ChatMessage> Conversation::sentMessages() const
{
    // The list already holds the transcript parsed; parsing a long one again here
    // would hold up the window for many frames.
    if (m_messages.followsDocument())
        return m_messages.messageList();
    return parseMessages(m_document->messages());
}

void Conversation::retry()
{
    if (!m_canRetry || !m_document)
        return;
    const std::optional<BotSnapshot> bot = activeBot();
    if (!bot)
        return;
    QList<ChatMessage> messages = sentMessages();
    while (!messages.isEmpty() && messages.last().role == u"Error")
        messages.removeLast();
    request(*bot, messages);
}

void Conversation::request(const BotSnapshot &bot, const QList<ChatMessage> &messages)
{
    // The reply lands in the document even when this window has closed meanwhile:
    // the document stays alive while a request is pending.
    QPointer<LiveDocument> document = m_document;
    QPointer<Conversation> self = this;
    auto *request = new QObject(document);
    m_request = request;
    document->beginRequest();
    const auto finish = [document, self, request, name = m_name](Result<ChatReply> result) {
        request->deleteLater();
        if (self && self->m_request == request)
            self->m_request = nullptr;
        if (!document || !result.ok()) {
            if (self)
                self->endStream();
            if (!document)
                return;
            document->appendResponse(MessageRole::Error, result.error().text());
            document->endRequest();
            return;
        }
        ChatReply reply = result.takeValue();
        recordPaidReply(reply.usage, name);
        const QString note = reply.brokenOff ? reply.brokenOff->text() : reply.note();
        if (reply.text.size() < growInBackgroundFrom || trimmedWhitespace(reply.text).isEmpty())
            return land(document, self, std::move(reply), note, std::nullopt);
        // The grown transcript is written on a worker, from the transcript shared as
        // it is now; the window goes on drawing the streamed rows meanwhile.
        QString text = std::exchange(reply.text, {});
        auto *growing = new QFutureWatcher<LiveDocument::GrownTranscript>(document);
        connect(growing, &QFutureWatcherBase::finished, document,
                [document, self, growing, reply = std::move(reply), note]() mutable {
                    growing->deleteLater();
                    land(document, self, std::move(reply), note, growing->future().takeResult());
                });
        growing->setFuture(QtConcurrent::run(&LiveDocument::grow, document->messages(),
                                             document->messagesRevision(), MessageRole::Assistant,
                                             std::move(text)));
    };
    endStream();
    // Read when the request leaves, so that a change in Settings holds from the next turn.
    const bool stream = m_preferences->streamReplies();
    ApiKey::instance()->readFresh(request, [chat = m_chatService, messages, bot, finish, request,
                                            self, stream](const QString &key) {
        if (!stream)
            return chat.sendMessage(messages, bot.model, key, bot.systemPrompt, finish, request);
        const auto progress = [self, request](QStringView text, QStringView reasoning) {
            if (self && self->m_request == request)
                self->streamed(text, reasoning);
        };
        chat.streamMessage(messages, bot.model, key, bot.systemPrompt, progress, finish, request);
    });
}

void Conversation::land(const QPointer<LiveDocument> &document, const QPointer<Conversation> &self,
                        ChatReply reply, const QString &note,
                        std::optional<LiveDocument::GrownTranscript> grown)
{
    if (self)
        self->endStream();
    if (!document)
        return;
    if (grown)
        document->appendGrown(std::move(*grown));
    else if (!trimmedWhitespace(reply.text).isEmpty())
        document->appendResponse(MessageRole::Assistant, std::exchange(reply.text, {}));
    const bool shown = self && self->m_document == document;
    int shownAt = shown ? self->m_messages.count() - 1 : -1;
    if (!note.isEmpty()) {
        document->appendResponse(MessageRole::Error, note);
        // An empty reply has only its note to carry what it cost.
        if (shown && self->m_messages.message(shownAt).role != u"Assistant")
            shownAt = self->m_messages.count() - 1;
    }
    document->endRequest();
    if (self)
        self->received(reply, shown ? shownAt : -1);
}

void Conversation::received(const ChatReply &reply, int messageIndex)
{
    if (messageIndex >= 0)
        m_messages.setReplyExtras(messageIndex, {UsageText::line(reply.usage),
                                                 UsageText::detail(reply.usage), reply.reasoning});
    m_spentTokens += reply.usage.totalTokens();
    m_spentCost += reply.usage.cost.value_or(0);
    m_spentText = UsageText::total(m_spentTokens, m_spentCost);
    emit spentTextChanged();
}

void Conversation::recordPaidReply(const ReplyUsage &usage, const QString &conversationName)
{
    UsageLedger::instance()->record(QDateTime::currentDateTime(), usage, conversationName);
}

void Conversation::stop()
{
    if (!m_request)
        return;
    const QString arrived = std::exchange(m_arrivedText, {});
    // Deleting the context aborts the transfer and drops its completion.
    delete m_request.data();
    endStream();
    if (!m_document)
        return;
    if (!trimmedWhitespace(arrived).isEmpty()) {
        m_document->appendResponse(MessageRole::Assistant, arrived);
        m_document->appendResponse(MessageRole::Error,
                                   tr("The reply was stopped before the model finished it."));
    }
    m_document->endRequest();
}

void Conversation::streamed(QStringView text, QStringView reasoning)
{
    m_arrivedText += text;
    m_arrivedReasoning += reasoning;
    if (!m_frame.isActive())
        m_frame.start();
}

void Conversation::showStreamed()
{
    // Reasoning first: it stands above the text it led to.
    m_streamedReasoning.append(QStringView(m_arrivedReasoning).sliced(m_shownReasoning));
    m_shownReasoning = m_arrivedReasoning.size();
    m_streamedText.append(QStringView(m_arrivedText).sliced(m_shownText));
    m_shownText = m_arrivedText.size();
}

void Conversation::endStream()
{
    m_frame.stop();
    m_arrivedText.clear();
    m_arrivedReasoning.clear();
    m_shownText = m_shownReasoning = 0;
    m_streamedText.clear();
    m_streamedReasoning.clear();
}
