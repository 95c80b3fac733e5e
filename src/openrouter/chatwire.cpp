#include "chatwire.h"
#include "jsonwriter.h"
#include "replydecoding.h"

#include <nlohmann/json.hpp>

namespace {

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
                             const QStringList &providers)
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
    json.raw(",\"allow_fallbacks\":false}}");
    return json.take();
}

ChatResult<QString> decodeChatReply(const QByteArray &body)
{
    using namespace ReplyDecoding;
    return decode<QString>(body, [](const nlohmann::json &json) -> ChatResult<QString> {
        const JsonPath root;
        const JsonPath choicesPath = root / "choices";
        const nlohmann::json &choices = required(json, choicesPath, JsonType::array);
        // Every choice must be well formed, though only the first is used.
        for (qsizetype i = 0; i < qsizetype(choices.size()); ++i) {
            const JsonPath choicePath = choicesPath[i];
            expect(choices[size_t(i)], choicePath, JsonType::object);
            const JsonPath messagePath = choicePath / "message";
            const nlohmann::json &message =
                required(choices[size_t(i)], messagePath, JsonType::object);
            required(message, messagePath / "content", JsonType::string);
        }
        if (choices.empty())
            return ChatError::emptyResponse();
        return text(choices[0]["message"]["content"]);
    });
}
