#pragma once

#include "apiendpoint.h"
#include "chatmessage.h"
#include "chatreply.h"
#include "result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QObject;

// Turns one conversation turn into a chat-completion request and delivers the
// model's reply. Every call stands alone; the service itself may be destroyed
// while its calls are in flight.
class ChatService {
public:
    using Completion = std::function<void(Result<ChatReply>)>;
    // What a streamed reply added to its text and to its reasoning since last time.
    using Progress = std::function<void(QStringView text, QStringView reasoning)>;

    // Tried in this order; a provider error moves on to the rest of the list.
    static inline const QStringList preferredProviders{
        QStringLiteral("Groq"), QStringLiteral("Together"), QStringLiteral("Fireworks")};

    // network defaults to the process's shared manager.
    explicit ChatService(ApiEndpoint::BaseURLProvider baseURL,
                         QNetworkAccessManager *network = nullptr,
                         std::chrono::milliseconds timeout = ApiEndpoint::defaultTimeout,
                         std::chrono::milliseconds deadline = ApiEndpoint::defaultDeadline);

    // Calls completion exactly once, on this thread and never before returning,
    // with the reply or the failure. Without a context the completion runs
    // even if the caller is gone; with one, destroying it cancels the call.
    void sendMessage(const QList<ChatMessage> &messages, const QString &model,
                     const QString &apiKey, const QString &systemPrompt, Completion completion,
                     QObject *context = nullptr) const;
    // The same, with the answer asked for as a stream: progress hears every piece as
    // it arrives. The completion brings the whole reply; a stream that ended early
    // brings what arrived with ChatReply::brokenOff, and a provider error moves on
    // to the next providers only while nothing has arrived.
    void streamMessage(const QList<ChatMessage> &messages, const QString &model,
                       const QString &apiKey, const QString &systemPrompt, Progress progress,
                       Completion completion, QObject *context = nullptr) const;

private:
    void start(const QList<ChatMessage> &messages, const QString &model, const QString &apiKey,
               const QString &systemPrompt, Progress progress, Completion completion,
               QObject *context) const;

    ApiEndpoint::BaseURLProvider m_baseURL;
    QNetworkAccessManager *m_network;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
};
