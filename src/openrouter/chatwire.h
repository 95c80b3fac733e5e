#pragma once

#include "chatmessage.h"
#include "chatreply.h"
#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The wire form of a chat-completion request and its answer.

struct APIMessage {
    QString role; // "system", "user" or "assistant"
    QString content;
    friend bool operator==(const APIMessage &, const APIMessage &) = default;
};

// The system prompt, unless empty, then every message in order. An "Error"
// note of the transcript reaches the model as a system message in its place.
QList<APIMessage> assembleMessages(const QList<ChatMessage> &messages, const QString &systemPrompt);

// The compact JSON body for one attempt: zero data retention, served only by
// the given providers in their order, with no fallback on the service's side.
// With stream, the answer is asked for as server-sent events.
QByteArray encodeChatRequest(const QString &model, const QList<APIMessage> &messages,
                             const QStringList &providers, bool stream = false);

// The first choice's content, exactly as received (a refusal, or content given as
// text parts, read as its text), with the usage, reasoning and finish reason;
// emptyResponse when there are no choices; a decoding failure when the body is
// not a valid answer.
Result<ChatReply> decodeChatReply(const QByteArray &body);
