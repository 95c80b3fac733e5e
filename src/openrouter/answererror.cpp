/*
 * Builds the readable detail of a failed answer. The text comes from the error object, the status
 * line, the raw body or the fallback, in that choice by detail, and followedBy then adds the hint
 * that belongs to the status. moderationReason reads other fields of the same error object and,
 * like detail, has verbatim fold and cut what the server sent. Nothing is kept between calls, and
 * the current time is passed in.
 */
#include "answererror.h"
#include "utf8text.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace AnswerError {

namespace {

// The "error" object of an OpenRouter error body, or an empty object.
QJsonObject errorObject(const QByteArray &body)
{
    if (body.isEmpty() || body.front() != '{')
        return {};
    // Broken JSON or an "error" that is not an object also ends as an empty object, so callers
    // look up fields without checking first.
    return QJsonDocument::fromJson(body).object().value(u"error").toObject();
}

// Takes a JSON number, dropping its fraction, or a string holding a whole number; anything else
// gives nothing.
std::optional<qint64> number(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

// Seconds until the server takes requests again: Retry-After (seconds or an HTTP
// date), else the reset time (milliseconds since the epoch) an OpenRouter 429 body
// passes on from the provider's headers.
std::optional<qint64> retryAfterSeconds(const HttpResponse &response, const QJsonObject &error,
                                        const QDateTime &now)
{
    const QByteArray retryAfter = response.header("Retry-After").trimmed();
    if (!retryAfter.isEmpty()) {
        bool ok = false;
        const qint64 seconds = retryAfter.toLongLong(&ok);
        // Text that is not a whole number goes on to the date form below.
        if (ok)
            return std::max<qint64>(seconds, 0);
        // An HTTP date: "Tue, 14 Nov 2023 22:13:27 GMT".
        QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(retryAfter),
                                                 QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        // The quoted GMT in the format is matched as plain text and sets no zone, so the clock
        // reading is declared to be UTC here; otherwise it would count as local time.
        when.setTimeZone(QTimeZone::utc());
        if (when.isValid())
            return std::max<qint64>(now.secsTo(when), 0);
    }
    const QJsonObject headers = error.value(u"metadata").toObject().value(u"headers").toObject();
    // Header names ignore case but a JSON key lookup does not, hence the walk over all keys.
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(u"X-RateLimit-Reset", Qt::CaseInsensitive) != 0)
            continue;
        // Rounded up so that the wait does not end before the reset: 1200 ms ahead gives 2 s, and
        // a reset already past gives 0.
        if (const std::optional<qint64> resetMs = number(it.value()))
            return std::max<qint64>(
                qint64(std::ceil(double(*resetMs - now.toMSecsSinceEpoch()) / 1000.0)), 0);
    }
    return std::nullopt;
}

QString hint(const HttpResponse &response, const QJsonObject &error, const QDateTime &now)
{
    // An answer without a status counts as 0 and gets no hint.
    switch (response.status.value_or(0)) {
    case 401:
        return QCoreApplication::translate("AnswerError", "Check the API key in Settings.");
    case 402:
        return QCoreApplication::translate("AnswerError", "Add credits at %1")
            .arg(u"https://openrouter.ai/settings/credits");
    case 429:
        if (const std::optional<qint64> seconds = retryAfterSeconds(response, error, now)) {
            // The %n argument is an int, so a huge wait is capped instead of wrapping to a
            // negative number.
            const int wait = int(std::min<qint64>(*seconds, INT_MAX));
            return QCoreApplication::translate("AnswerError", "Try again in %n s.", nullptr, wait);
        }
        return {};
    default:
        return {};
    }
}

// "a" and "b" as one sentence after another.
QString followedBy(const QString &detail, const QString &hint)
{
    if (hint.isEmpty())
        return detail;
    if (detail.isEmpty())
        return hint;
    // "Rate limited" gets a full stop before the hint, while "Rate limited." gets only a space.
    const bool ended = detail.endsWith(u'.') || detail.endsWith(u'!') || detail.endsWith(u'?');
    return detail + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + hint;
}

} // namespace

QString verbatim(const QString &text)
{
    // Folding comes before measuring, so the limit and the count of what was left out refer to the
    // folded line.
    QString line = oneLine(text);
    if (line.size() <= maximumDetailLength)
        return line;
    qsizetype cut = maximumDetailLength;
    // A surrogate pair must not be split. With 2005 units and a high surrogate at index 1999, the
    // cut moves to 1999 and 6 units are reported as left out.
    if (line[cut - 1].isHighSurrogate())
        --cut;
    const int left = int(std::min<qsizetype>(line.size() - cut, INT_MAX));
    return line.left(cut) + QCoreApplication::translate("AnswerError",
                                                        " … (%Ln more character(s) left out)",
                                                        nullptr, left);
}

QString detail(const HttpResponse &response, const QString &fallback, const QDateTime &now)
{
    const QJsonObject error = errorObject(response.body);
    QString text;
    // A string message wins even when it is empty; without a provider name the hint then stands
    // alone.
    if (const QJsonValue message = error.value(u"message"); message.isString()) {
        text = verbatim(message.toString());
        const QJsonValue provider = error.value(u"metadata").toObject().value(u"provider_name");
        if (provider.isString() && !provider.toString().isEmpty())
            text = QCoreApplication::translate("AnswerError", "%1 (%2)")
                       .arg(text, verbatim(provider.toString()));
    } else if (response.body.isEmpty()) {
        // Trimming removes the space left over when there is no reason phrase.
        text = QStringLiteral("%1 %2")
                   .arg(response.status.value_or(0))
                   .arg(QString::fromLatin1(response.reasonPhrase))
                   .trimmed();
    } else if (const std::optional<QString> body = Utf8Text::decode(response.body)) {
        text = verbatim(*body);
    } else {
        text = fallback;
    }
    return followedBy(text, hint(response, error, now));
}

std::optional<QString> moderationReason(const QByteArray &body)
{
    const QJsonObject metadata = errorObject(body).value(u"metadata").toObject();
    const QJsonValue reasons = metadata.value(u"reasons");
    const QJsonValue flagged = metadata.value(u"flagged_input");
    // Either field marks a moderation answer. Nothing is returned when both are missing, which
    // differs from a moderation answer that names no reason. The status is not looked at here.
    if (!reasons.isArray() && !flagged.isString())
        return std::nullopt;
    QStringList why;
    for (const auto &reason : reasons.toArray()) {
        if (reason.isString())
            why.append(reason.toString());
    }
    QString text = why.isEmpty() ? QCoreApplication::translate("AnswerError", "no reason given")
                                 : why.join(QStringLiteral(", "));
    if (flagged.isString() && !flagged.toString().isEmpty())
        text = QCoreApplication::translate("AnswerError", "%1 (flagged: \"%2\")")
                   .arg(text, flagged.toString());
    // The reasons stand in front, so a long flagged input is cut before they are.
    return verbatim(text);
}

} // namespace AnswerError
