#pragma once

#include "chatmessage.h"

#include <QList>
#include <QStringView>

// One occurrence of the searched text: in which message, and where in its content.
struct TranscriptMatch {
    int message = 0;
    int offset = 0;
    friend bool operator==(const TranscriptMatch &, const TranscriptMatch &) = default;
};

// Every occurrence of query in the messages' contents, case-insensitively, in
// transcript order. Occurrences do not overlap. Pure, so it can run on any thread.
QList<TranscriptMatch> findInMessages(const QList<ChatMessage> &messages, QStringView query);
