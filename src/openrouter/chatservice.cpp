/*
 * Sends a conversation to the chat-completions endpoint and settles it as one reply or one error.
 * start() hands what is needed to a ChatCall, which then works without the service. An attempt
 * runs performRequest(), post() and classify() in that order, with the body encoded on a worker
 * between the first two; a provider failure goes back to performRequest() through nextProvider()
 * with a higher index. A streamed answer is fed to m_streamed as it arrives and settled in
 * endStream(). Whether m_progress is set decides between the two modes.
 */
#include "chatservice.h"
#include "answererror.h"
#include "chatwire.h"
#include "httpexchange.h"
#include "pendingcall.h"
#include "streamedreply.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Answers this long take frames to decode.
constexpr qsizetype decodeInBackgroundFrom = 256 * 1024;

// One call of sendMessage: up to one attempt per preferred provider, one after
// another, each with the providers from its index to the end of the list.
class ChatCall : public PendingCall<ChatReply> {
public:
    ChatCall(ApiEndpoint::BaseURLProvider baseURL, QNetworkAccessManager *network,
             std::chrono::milliseconds timeout, std::chrono::milliseconds deadline, QString model,
             QList<APIMessage> messages, QString apiKey, ChatService::Progress progress,
             Completion completion, QObject *context)
        : PendingCall(std::move(completion), context), m_baseURL(std::move(baseURL)),
          m_network(network), m_timeout(timeout), m_deadline(deadline), m_model(std::move(model)),
          m_messages(std::move(messages)), m_apiKey(std::move(apiKey)),
          m_progress(std::move(progress))
    {
    }

    // Starts the attempt at index, asking for the base URL anew each time. The first attempt runs
    // inside the caller's sendMessage() or streamMessage(), so failures here use finishLater():
    // the completion must not run before those return.
    void performRequest(qsizetype index)
    {
        if (abandoned() || !m_network)
            return finishLater(ApiError::transport(QCoreApplication::translate(
                "ChatService", "Network error: the request was cancelled")));
        const Result<QUrl> url = ApiEndpoint::resolve(m_baseURL(), u"/api/v1/chat/completions");
        if (!url.ok())
            return finishLater(url.error());
        const Result<QByteArray> authorization = ApiEndpoint::authorization(m_apiKey);
        if (!authorization.ok())
            return finishLater(authorization.error());

        // Encoded on a worker: a long conversation's body takes many frames to build.
        // The messages are shared, not copied, and stay as they were while it runs.
        auto *encoding = new QFutureWatcher<QByteArray>(this);
        connect(encoding, &QFutureWatcherBase::finished, this,
                [this, encoding, index, url = url.value(), authorization = authorization.value()] {
                    encoding->deleteLater();
                    post(index, url, authorization, encoding->future().takeResult());
                });
        // The future is set after the connection, so that finished cannot be missed. mid(index)
        // drops the providers already tried: with three in the list, index 1 leaves the last two.
        encoding->setFuture(QtConcurrent::run(encodeChatRequest, m_model, m_messages,
                                              ChatService::preferredProviders.mid(index),
                                              bool(m_progress)));
    }

private:
    // The attempt's body is ready: it leaves now, unless the call was given up meanwhile.
    void post(qsizetype index, const QUrl &url, const QByteArray &authorization, QByteArray body)
    {
        // Checked again because the manager or the caller may have gone while the worker was
        // encoding.
        if (abandoned() || !m_network)
            return finish(ApiError::transport(QCoreApplication::translate(
                "ChatService", "Network error: the request was cancelled")));
        OutgoingRequest outgoing{
            url,
            "POST",
            {{"Authorization", authorization}, {"Content-Type", "application/json"}},
            std::move(body),
            m_timeout,
            m_deadline};
        if (m_progress) {
            // Made anew for each attempt, so that nothing of a failed provider's stream leaks into
            // the next one, and before the request is sent, since bodyArrived uses it.
            m_streamed = std::make_unique<StreamedReply>();
            outgoing.bodyArrived = [this](QByteArrayView bytes) {
                report(m_streamed->feed(bytes));
            };
        }
        watch(sendHttpRequest(
            *m_network, outgoing,
            [this, index](const Result<HttpResponse> &outcome) { classify(index, outcome); }));
    }

    void report(const StreamedReply::Delta &delta)
    {
        if (!delta.isEmpty() && !abandoned())
            m_progress(delta.text, delta.reasoning);
    }

    void classify(qsizetype index, const Result<HttpResponse> &outcome)
    {
        // With a response, only status 200 counts as a stream; a 502 to a streamed request takes
        // the ordinary path below and can still move on. Without one, the stream is settled only
        // if content had arrived, otherwise the transport error is reported as it is.
        if (m_streamed && (outcome.ok() ? outcome.value().status == 200 : m_streamed->hasContent()))
            return endStream(index, outcome);
        if (!outcome.ok())
            return finish(outcome.error());
        const HttpResponse &response = outcome.value();
        if (!response.status)
            return finish(
                ApiError::apiError(QCoreApplication::translate("ChatService", "Invalid response")));

        const int status = *response.status;
        if (status == 403) {
            // Moderation refuses the input itself: another provider would too.
            if (const std::optional<QString> reason = AnswerError::moderationReason(response.body))
                return finish(ApiError::flagged(*reason));
        }
        // A 403 gets this far only when no moderation reason was found in its body; it is then
        // treated like a 502 or 503, as trouble of this provider.
        if (status == 403 || status == 502 || status == 503)
            return nextProvider(
                index,
                ApiError::providerError(AnswerError::detail(
                    response, QCoreApplication::translate("ChatService", "Provider error"))));
        if (status != 200)
            return finish(ApiError::apiError(AnswerError::detail(
                response, QCoreApplication::translate("ChatService", "Unknown error"))));
        // Below 262144 bytes the answer is decoded right here, which spares the trip to a worker.
        if (response.body.size() < decodeInBackgroundFrom)
            return finish(decodeChatReply(response.body));
        // Decoded on a worker, so that the window keeps drawing; a call abandoned
        // meanwhile still drops the result.
        auto *decoding = new QFutureWatcher<Result<ChatReply>>(this);
        connect(decoding, &QFutureWatcherBase::finished, this,
                [this, decoding] { finish(decoding->future().takeResult()); });
        decoding->setFuture(QtConcurrent::run(decodeChatReply, response.body));
    }

    // With three providers, a failure at index 0 or 1 starts the next attempt, and one at index 2
    // ends the call. Only that last error's text is reported; the earlier ones are dropped.
    void nextProvider(qsizetype index, const ApiError &error)
    {
        if (index + 1 < ChatService::preferredProviders.size())
            return performRequest(index + 1);
        finish(ApiError::allProvidersFailed(ChatService::preferredProviders, error.text()));
    }

    // A streamed answer ended, whole or not; what arrived is never dropped.
    void endStream(qsizetype index, const Result<HttpResponse> &outcome)
    {
        StreamedReply &streamed = *m_streamed;
        if (outcome.ok()) {
            // Body bytes in the outcome go in before finish() closes the stream, and both deltas
            // still reach progress ahead of the completion.
            report(streamed.feed(outcome.value().body));
            report(streamed.finish());
        }
        std::optional<ApiError> error = outcome.ok() ? streamed.error() : outcome.error();
        // A connection that closed without an error does not prove the reply whole: the stream
        // itself must have reached its end.
        if (!error && !streamed.complete())
            error = ApiError::transport(QCoreApplication::translate(
                "ChatService", "Network error: the reply broke off before its end"));
        // Another provider may be tried only while there is no content. After that, its reply
        // would be appended to pieces progress has already delivered.
        if (error && !streamed.hasContent()) {
            if (error->kind() == ApiError::Kind::ProviderError)
                return nextProvider(index, *error);
            return finish(*error);
        }
        if (!error && streamed.noChoices())
            return finish(ApiError::emptyResponse());
        // Moved out of m_streamed, so the checks on it must come before this. brokenOff stays
        // empty for a reply that ended properly.
        ChatReply reply = std::move(streamed.reply());
        reply.brokenOff = error;
        finish(std::move(reply));
    }

    ApiEndpoint::BaseURLProvider m_baseURL;
    // Turns null when the manager is destroyed, which performRequest() and post() test before
    // using it.
    QPointer<QNetworkAccessManager> m_network;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
    QString m_model;
    QList<APIMessage> m_messages;
    QString m_apiKey;
    ChatService::Progress m_progress;          // empty unless the answer is streamed
    std::unique_ptr<StreamedReply> m_streamed; // the current attempt's
};

} // namespace

ChatService::ChatService(ApiEndpoint::BaseURLProvider baseURL, QNetworkAccessManager *network,
                         std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : m_baseURL(std::move(baseURL)), m_network(network), m_timeout(timeout), m_deadline(deadline)
{
}

void ChatService::sendMessage(const QList<ChatMessage> &messages, const QString &model,
                              const QString &apiKey, const QString &systemPrompt,
                              Completion completion, QObject *context) const
{
    // The empty progress is what makes this call unstreamed, both in the request body and in how
    // the answer is read.
    start(messages, model, apiKey, systemPrompt, {}, std::move(completion), context);
}

void ChatService::streamMessage(const QList<ChatMessage> &messages, const QString &model,
                                const QString &apiKey, const QString &systemPrompt,
                                Progress progress, Completion completion, QObject *context) const
{
    // An empty function would quietly turn this into an unstreamed call.
    Q_ASSERT(progress);
    start(messages, model, apiKey, systemPrompt, std::move(progress), std::move(completion),
          context);
}

void ChatService::start(const QList<ChatMessage> &messages, const QString &model,
                        const QString &apiKey, const QString &systemPrompt, Progress progress,
                        Completion completion, QObject *context) const
{
    QNetworkAccessManager *network = m_network ? m_network : &defaultNetworkAccessManager();
    // The call gets its own copies of the URL provider, time limits and messages and no pointer to
    // the service, which may therefore be destroyed first.
    auto *call = new ChatCall(m_baseURL, network, m_timeout, m_deadline, model,
                              assembleMessages(messages, systemPrompt), apiKey, std::move(progress),
                              std::move(completion), context);
    // Without a key nothing is sent, and the error still arrives after this function has returned.
    if (apiKey.isEmpty())
        return call->finishLater(ApiError::missingApiKey());
    call->performRequest(0);
}
