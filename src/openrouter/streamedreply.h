#pragma once

#include "chatreply.h"
#include "ssereader.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Gathers a streamed chat answer from its server-sent events: the text and the
// reasoning as they grow, and the usage, model and finish reason the chunks bring.
class StreamedReply {
public:
    struct Delta {
        QString text;
        QString reasoning;
        bool isEmpty() const { return text.isEmpty() && reasoning.isEmpty(); }
    };

    // Reads the next bytes of the body; what they add to the reply, in one piece.
    Delta feed(QByteArrayView bytes);
    // The body has ended; reads an event left open.
    Delta finish();

    // Text or reasoning has arrived: the attempt can no longer go to another provider.
    bool hasContent() const { return !m_reply.text.isEmpty() || !m_reply.reasoning.isEmpty(); }
    // The stream said it was done ("[DONE]", or a chunk with a finish reason).
    bool complete() const { return m_done || !m_reply.finishReason.isEmpty(); }
    // No chunk carried a choice.
    bool noChoices() const { return !m_sawChoice; }
    // The error the stream reported, or an unreadable event; nothing is read after it.
    const std::optional<ApiError> &error() const { return m_error; }

    ChatReply &reply() { return m_reply; }

private:
    void event(const QByteArray &data, Delta &delta);

    SseReader m_reader;
    ChatReply m_reply;
    std::optional<ApiError> m_error;
    bool m_done = false;
    bool m_sawChoice = false;
};
