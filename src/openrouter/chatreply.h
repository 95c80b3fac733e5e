#pragma once

#include "apierror.h"
#include "replyusage.h"

#include <QString>

#include <optional>

// One answer of the model: the reply, and what came with it.
struct ChatReply {
    QString text;         // as received; the refusal when the model refused
    QString reasoning;    // the model's reasoning, when the answer carries it
    QString finishReason; // "stop", "length", …, or empty when the answer does not say
    ReplyUsage usage;
    // A streamed reply that ended early: text is what arrived, this says why.
    std::optional<ApiError> brokenOff;

    // What the person should know beyond the reply (cut off, or empty), for an
    // "Error: " block after it; empty when nothing is to be said.
    QString note() const;

    friend bool operator==(const ChatReply &, const ChatReply &) = default;
};
