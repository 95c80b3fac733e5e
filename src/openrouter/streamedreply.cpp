/*
 * Runs the body's bytes through SseReader and folds each event's JSON chunk into one growing
 * ChatReply. feed and finish hand the reader a callback to event, and the Delta they return joins
 * what all events of that one call added. After "[DONE]" or an error further events are ignored,
 * while the reply gathered so far stays.
 */
#include "streamedreply.h"
#include "answererror.h"
#include "replycontent.h"
#include "replydecoding.h"

namespace {

using namespace ReplyDecoding;

QString textOf(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? text(*it) : QString();
}

// An error object in the stream. The codes that would send a whole answer to the
// next provider do so here too, as long as nothing has been shown.
ApiError streamError(const QByteArray &data, const nlohmann::json &json)
{
    const nlohmann::json &error = json["error"];
    // The error may also be a plain string or another non-object; end() then stands for having no
    // code.
    const auto code = error.is_object() ? error.find("code") : error.end();
    // Both 502 and "502" are understood. A code that is no number leaves 0, which takes the
    // ordinary failure below.
    int status = 0;
    if (code != error.end() && code->is_number_integer())
        status = code->get<int>();
    else if (code != error.end() && code->is_string())
        status = text(*code).toInt();
    if (status == 403 || status == 502 || status == 503) {
        const QString message = error.is_object() ? textOf(error, "message") : QString();
        return ApiError::providerError(AnswerError::verbatim(message));
    }
    return failure(data, &json, {});
}

} // namespace

StreamedReply::Delta StreamedReply::feed(QByteArrayView bytes)
{
    Delta delta;
    m_reader.feed(bytes, [&](const QByteArray &data) { event(data, delta); });
    return delta;
}

StreamedReply::Delta StreamedReply::finish()
{
    Delta delta;
    m_reader.finish([&](const QByteArray &data) { event(data, delta); });
    return delta;
}

void StreamedReply::event(const QByteArray &data, Delta &delta)
{
    if (m_done || m_error)
        return;
    if (data == "[DONE]") {
        m_done = true;
        return;
    }
    nlohmann::json json;
    try {
        json = parse(data);
    } catch (const Undecodable &e) {
        m_error = failure(data, nullptr, e.reason);
        return;
    }
    if (json.contains("error")) {
        m_error = streamError(data, json);
        return;
    }
    const auto choices = json.find("choices");
    if (choices != json.end() && choices->is_array() && !choices->empty() &&
        choices->front().is_object()) {
        // Set even when the choice has no delta, since noChoices asks only whether a choice came.
        m_sawChoice = true;
        const nlohmann::json &choice = choices->front();
        const auto deltaObject = choice.find("delta");
        if (deltaObject != choice.end() && deltaObject->is_object()) {
            const QString text = textOf(*deltaObject, "content");
            const QString reasoning = textOf(*deltaObject, "reasoning");
            // Each piece goes to the whole reply and to the delta, so a caller can append the
            // delta without comparing texts.
            m_reply.text += text;
            m_reply.reasoning += reasoning;
            delta.text += text;
            delta.reasoning += reasoning;
        }
    }
    // Model, provider and usage, each from whichever chunk has it (usage comes last).
    static const nlohmann::json noChoice = nlohmann::json::object();
    // Read into a fresh reply, because readExtras overwrites its fields even when the chunk lacks
    // them; only what this chunk really brings is then carried over.
    ChatReply extras;
    const bool hasChoice = choices != json.end() && choices->is_array() && !choices->empty();
    readExtras(json, hasChoice && choices->front().is_object() ? choices->front() : noChoice,
               extras);
    if (!extras.usage.model.isEmpty())
        m_reply.usage.model = extras.usage.model;
    if (!extras.usage.provider.isEmpty())
        m_reply.usage.provider = extras.usage.provider;
    if (!extras.finishReason.isEmpty())
        m_reply.finishReason = extras.finishReason;
    // The figures are replaced, not added up, so the last usage object counts and chunks without
    // one change nothing. Model and provider live in the same struct and may come from an earlier
    // chunk, so they are put back after the assignment.
    if (const auto usage = json.find("usage"); usage != json.end() && usage->is_object()) {
        const QString model = m_reply.usage.model, provider = m_reply.usage.provider;
        m_reply.usage = extras.usage;
        m_reply.usage.model = model;
        m_reply.usage.provider = provider;
    }
}
