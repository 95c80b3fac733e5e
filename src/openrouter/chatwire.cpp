#include "chatwire.h"
#include "replydecoding.h"

#include <nlohmann/json.hpp>

namespace {

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

nlohmann::json stringArray(const QStringList &list)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString &item : list)
        array.push_back(utf8(item));
    return array;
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
    nlohmann::json apiMessages = nlohmann::json::array();
    for (const APIMessage &message : messages)
        apiMessages.push_back({{"role", utf8(message.role)}, {"content", utf8(message.content)}});

    const nlohmann::json body = {
        {"model", utf8(model)},
        {"messages", std::move(apiMessages)},
        {"provider",
         {{"zdr", true},
          {"order", stringArray(providers)},
          {"only", stringArray(providers)},
          {"allow_fallbacks", false}}},
    };
    // toUtf8 always yields valid UTF-8, so the strict handler cannot throw.
    const std::string compact = body.dump();
    return QByteArray(compact.data(), qsizetype(compact.size()));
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
            const nlohmann::json &message = required(choices[size_t(i)], messagePath, JsonType::object);
            required(message, messagePath / "content", JsonType::string);
        }
        if (choices.empty())
            return ChatError::emptyResponse();
        return text(choices[0]["message"]["content"]);
    });
}
