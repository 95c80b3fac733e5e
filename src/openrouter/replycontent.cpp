/*
 * Takes the reply text and the extras out of an already parsed chat answer. messageContent is
 * strict: through expect and required it throws Undecodable with a path to the offending value.
 * readExtras is lenient: its helpers turn a missing or wrongly typed member into an empty string,
 * 0 or an empty object, and it fills the given reply without touching its text.
 */
#include "replycontent.h"

#include <QStringList>

namespace ReplyDecoding {

namespace {

QString textOf(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? text(*it) : QString();
}

qint64 countOf(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    // A count written as a float, such as 12.0, is accepted and its fraction cut off.
    return it->is_number_float() ? qint64(it->get<double>()) : it->get<qint64>();
}

const nlohmann::json &objectOf(const nlohmann::json &object, const char *key)
{
    // Static, because the function returns a reference that must outlive the call. Lookups in this
    // empty object find nothing, so calls can be nested without checking each level.
    static const nlohmann::json none = nlohmann::json::object();
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : none;
}

} // namespace

QString messageContent(const nlohmann::json &message, const JsonPath &path)
{
    const JsonPath contentPath = path / "content";
    const auto content = message.find("content");
    if (content == message.end() || content->is_null()) {
        // A refusal stands in only for null or missing content; an empty content string is
        // returned as it is.
        const auto refusal = message.find("refusal");
        if (refusal != message.end() && refusal->is_string())
            return text(*refusal);
        if (content == message.end())
            required(message, contentPath, JsonType::string); // says it is missing
        return {};
    }
    if (content->is_string())
        return text(*content);
    // Only numbers, booleans and objects get here, and for them expect throws.
    if (!content->is_array())
        expect(*content, contentPath, JsonType::string);
    QString joined;
    for (qsizetype i = 0; i < qsizetype(content->size()); ++i) {
        const nlohmann::json &part = (*content)[size_t(i)];
        expect(part, contentPath[i], JsonType::object);
        const auto type = part.find("type");
        // A part without a type is treated as text, so it must hold a "text" string or required
        // throws.
        if (type != part.end() && *type != "text")
            continue; // images and the like have no text to show
        joined += text(required(part, contentPath[i] / "text", JsonType::string));
    }
    return joined;
}

void readExtras(const nlohmann::json &root, const nlohmann::json &choice, ChatReply &reply)
{
    reply.usage.model = textOf(root, "model");
    reply.usage.provider = textOf(root, "provider");
    reply.finishReason = textOf(choice, "finish_reason");
    const nlohmann::json &message = objectOf(choice, "message");
    reply.reasoning = textOf(message, "reasoning");
    // Some providers give the reasoning only as details: text or summary parts.
    const auto details = message.find("reasoning_details");
    // The details are only a fallback, so reasoning given in both forms is not shown twice.
    if (reply.reasoning.isEmpty() && details != message.end() && details->is_array()) {
        QStringList parts;
        for (const nlohmann::json &detail : *details) {
            if (!detail.is_object())
                continue;
            const QString part = textOf(detail, "text") + textOf(detail, "summary");
            if (!part.isEmpty())
                parts.append(part);
        }
        reply.reasoning = parts.join(u"\n\n");
    }
    const nlohmann::json &usage = objectOf(root, "usage");
    reply.usage.promptTokens = countOf(usage, "prompt_tokens");
    reply.usage.completionTokens = countOf(usage, "completion_tokens");
    reply.usage.reasoningTokens =
        countOf(objectOf(usage, "completion_tokens_details"), "reasoning_tokens");
    reply.usage.cachedTokens = countOf(objectOf(usage, "prompt_tokens_details"), "cached_tokens");
    // The cost stays unset when the answer gives none, which keeps an unknown cost apart from a
    // cost of 0.
    if (const auto cost = usage.find("cost"); cost != usage.end() && cost->is_number())
        reply.usage.cost = cost->get<double>();
}

} // namespace ReplyDecoding
