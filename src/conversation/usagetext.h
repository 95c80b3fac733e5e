#pragma once

#include "replyusage.h"

#include <QLocale>
#include <QString>

// How what a reply cost reads in the conversation window.
namespace UsageText {

// "llama-3.3-70b · Groq · 1,234 tokens · $0.0021": the model without its vendor,
// the provider, the tokens with the locale's grouping and the cost, each when known.
QString line(const ReplyUsage &usage, const QLocale &locale = {});
// The tokens broken down: prompt (cached) and completion (reasoning).
QString detail(const ReplyUsage &usage, const QLocale &locale = {});
// What the replies received in a window cost together.
QString total(qint64 tokens, double dollars, const QLocale &locale = {});

} // namespace UsageText
