#include "chatwire.h"
#include "jsonstringreader.h"
#include "jsonwriter.h"
#include "replycontent.h"
#include "replydecoding.h"
#include "utf8text.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <optional>

namespace {

namespace dom = simdjson::dom;

// The member key of object when it is there exactly once.
std::optional<dom::element> onlyMember(dom::object object, std::string_view key)
{
    std::optional<dom::element> found;
    for (const dom::key_value_pair field : object) {
        if (field.key != key)
            continue;
        if (found)
            return std::nullopt;
        found = field.value;
    }
    return found;
}

// A number of the answer's usage, 0 when absent or of another type.
qint64 count(dom::object object, std::string_view key)
{
    const std::optional<dom::element> value = onlyMember(object, key);
    int64_t n = 0;
    if (value && !value->get(n))
        return n;
    double d = 0;
    return value && !value->get(d) ? qint64(d) : 0;
}

QString optionalText(dom::object object, std::string_view key)
{
    const std::optional<dom::element> value = onlyMember(object, key);
    std::string_view text;
    if (!value || value->get(text))
        return {};
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// What comes with the reply: who served it, what it cost, the reasoning and why
// it ended. None of it is required: a reply paid for is never dropped for it.
void readExtras(dom::object root, dom::object choice, dom::object message, ChatReply &reply)
{
    reply.usage.model = optionalText(root, "model");
    reply.usage.provider = optionalText(root, "provider");
    reply.finishReason = optionalText(choice, "finish_reason");
    reply.reasoning = optionalText(message, "reasoning");
    dom::object usage, details;
    if (const std::optional<dom::element> u = onlyMember(root, "usage"); u && !u->get(usage)) {
        reply.usage.promptTokens = count(usage, "prompt_tokens");
        reply.usage.completionTokens = count(usage, "completion_tokens");
        double cost = 0;
        if (const std::optional<dom::element> c = onlyMember(usage, "cost"); c && !c->get(cost))
            reply.usage.cost = cost;
        if (const auto d = onlyMember(usage, "completion_tokens_details"); d && !d->get(details))
            reply.usage.reasoningTokens = count(details, "reasoning_tokens");
        if (const auto d = onlyMember(usage, "prompt_tokens_details"); d && !d->get(details))
            reply.usage.cachedTokens = count(details, "cached_tokens");
    }
}

// An answer of the usual form, read about as fast as it is copied: a megabyte
// reply must not hold up the window. Anything else (an error, a missing, repeated
// or mistyped key, content that is not a string, JSON this reader refuses) gives
// nothing, and the thorough reader decodes it and says exactly what is wrong. Both
// read valid JSON alike; this one also refuses text that is not UTF-8.
std::optional<ChatReply> fastChatReply(const QByteArray &body)
{
    dom::parser parser;
    dom::object root;
    const bool padded = body.capacity() - body.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    // At the shared bound simdjson refuses all the thorough reader refuses, and also
    // a non-empty container at the last level (it counts only those, and stops one
    // sooner), which the thorough reader then takes.
    if (parser.allocate(size_t(body.size()), maxJsonDepth) ||
        parser.parse(body.constData(), size_t(body.size()), !padded).get(root))
        return std::nullopt;
    const std::optional<dom::element> choices = onlyMember(root, "choices");
    dom::array list;
    if (!choices || choices->get(list) || list.size() == 0)
        return std::nullopt;
    std::optional<std::string_view> first;
    dom::object firstChoice, firstMessage;
    for (const dom::element choice : list) {
        dom::object choiceObject, messageObject;
        if (choice.get(choiceObject))
            return std::nullopt;
        const std::optional<dom::element> message = onlyMember(choiceObject, "message");
        if (!message || message->get(messageObject))
            return std::nullopt;
        const std::optional<dom::element> content = onlyMember(messageObject, "content");
        std::string_view text;
        if (!content || content->get(text))
            return std::nullopt;
        if (!first && onlyMember(messageObject, "reasoning_details") &&
            !onlyMember(messageObject, "reasoning"))
            return std::nullopt; // the thorough reader gathers its parts
        if (!first) {
            first = text;
            firstChoice = choiceObject;
            firstMessage = messageObject;
        }
    }
    // As QString::fromUtf8 reads it (a leading byte order mark goes), into a buffer
    // under huge pages.
    QByteArrayView text(first->data(), qsizetype(first->size()));
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    std::optional<QString> decoded = Utf8Text::decode(text);
    if (!decoded)
        return std::nullopt;
    ChatReply reply;
    reply.text = std::move(*decoded);
    readExtras(root, firstChoice, firstMessage, reply);
    return reply;
}

void writeStrings(JsonWriter &json, const QStringList &list)
{
    json.raw("[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            json.raw(",");
        json.string(list[i]);
    }
    json.raw("]");
}

QString apiRole(const QString &transcriptRole)
{
    if (transcriptRole == u"Error")
        return QStringLiteral("system");
    if (transcriptRole == u"User")
        return QStringLiteral("user");
    return QStringLiteral("assistant");
}

} // namespace

QList<APIMessage> assembleMessages(const QList<ChatMessage> &messages, const QString &systemPrompt)
{
    QList<APIMessage> result;
    result.reserve(messages.size() + 1);
    if (!systemPrompt.isEmpty())
        result.append({QStringLiteral("system"), systemPrompt});
    for (const ChatMessage &message : messages)
        result.append({apiRole(message.role), message.content});
    return result;
}

QByteArray encodeChatRequest(const QString &model, const QList<APIMessage> &messages,
                             const QStringList &providers, bool stream)
{
    // Mostly ASCII text, plus room for the writer's worst case on the longest message,
    // so that the buffer is allocated once.
    qsizetype expected = model.size() + 256, longest = 0;
    for (const APIMessage &message : messages) {
        expected += message.content.size() + message.content.size() / 8 + 40;
        longest = std::max(longest, message.content.size());
    }
    expected += longest * 6;

    JsonWriter json(expected);
    json.raw("{\"model\":").string(model).raw(",\"messages\":[");
    for (qsizetype i = 0; i < messages.size(); ++i) {
        json.raw(i ? ",{\"role\":" : "{\"role\":").string(messages[i].role);
        json.raw(",\"content\":").string(messages[i].content).raw("}");
    }
    json.raw("],\"provider\":{\"zdr\":true,\"order\":");
    writeStrings(json, providers);
    json.raw(",\"only\":");
    writeStrings(json, providers);
    json.raw(",\"allow_fallbacks\":false}");
    if (stream)
        json.raw(",\"stream\":true");
    json.raw("}");
    return json.take();
}

Result<ChatReply> decodeChatReply(const QByteArray &body)
{
    if (std::optional<ChatReply> reply = fastChatReply(body))
        return std::move(*reply);
    using namespace ReplyDecoding;
    return decode<ChatReply>(body, [](const nlohmann::json &json) -> Result<ChatReply> {
        const JsonPath root;
        const JsonPath choicesPath = root / "choices";
        const nlohmann::json &choices = required(json, choicesPath, JsonType::array);
        // Every choice must be well formed, though only the first is used.
        QString first;
        for (qsizetype i = 0; i < qsizetype(choices.size()); ++i) {
            const JsonPath choicePath = choicesPath[i];
            expect(choices[size_t(i)], choicePath, JsonType::object);
            const JsonPath messagePath = choicePath / "message";
            const nlohmann::json &message =
                required(choices[size_t(i)], messagePath, JsonType::object);
            QString content = messageContent(message, messagePath);
            if (i == 0)
                first = std::move(content);
        }
        if (choices.empty())
            return ApiError::emptyResponse();
        ChatReply reply;
        reply.text = std::move(first);
        readExtras(json, choices[0], reply);
        return reply;
    });
}
