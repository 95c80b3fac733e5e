#pragma once

#include <QString>

#include <optional>

// What OpenRouter says it spent on one reply, and who served it. Read from the
// answer's "usage", "model" and "provider"; a figure the answer lacks stays 0
// (or no cost), so a reply from a stand-in without usage still reads.
struct ReplyUsage {
    QString model;    // the model that served the reply, as the answer names it
    QString provider; // the provider that served it, or empty
    qint64 promptTokens = 0;
    qint64 completionTokens = 0;
    qint64 reasoningTokens = 0; // part of completionTokens
    qint64 cachedTokens = 0;    // part of promptTokens
    std::optional<double> cost; // in credits (US dollars)

    qint64 totalTokens() const { return promptTokens + completionTokens; }
    friend bool operator==(const ReplyUsage &, const ReplyUsage &) = default;
};
