#pragma once

#include "apierror.h"
#include "httpexchange.h"

#include <QDateTime>
#include <QString>

// Turns an answer other than 200 into words a person can act on.
namespace AnswerError {

// Server text longer than this is cut, with a note of how much was left out.
inline constexpr qsizetype maximumDetailLength = 2000;

// The detail after "API error: " or "Provider error: ": an OpenRouter error
// object's message and provider; another body verbatim on one line, cut at
// maximumDetailLength; for an empty body the status and its reason phrase; and
// for 401, 402 and 429 a hint of what to do. fallback stands for a body that is
// not UTF-8. now is the time the body's rate-limit reset is counted from.
QString detail(const HttpResponse &response, const QString &fallback,
               const QDateTime &now = QDateTime::currentDateTimeUtc());

// For a 403 whose body says the input was flagged by moderation, why it was.
std::optional<QString> moderationReason(const QByteArray &body);

// text on one line, cut at maximumDetailLength with a note of what was left out.
QString verbatim(const QString &text);

} // namespace AnswerError
