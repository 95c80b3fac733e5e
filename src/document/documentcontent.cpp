#include "confabodocument.h"
#include "jsonwriter.h"
#include "utf8text.h"
#include "uuidtext.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace {

// The parser has checked the UTF-8 already; the decoder keeps a leading U+FEFF.
QString fromUtf8(const std::string &text)
{
    return Utf8Text::decode(QByteArrayView(text.data(), qsizetype(text.size())))
        .value_or(QString());
}

// Returns the string stored under key, or nothing when the key is absent or not a string.
const std::string *stringAt(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return nullptr;
    return it->get_ptr<const std::string *>();
}

std::optional<QUuid> uuidAt(const nlohmann::json &object, const char *key)
{
    const std::string *text = stringAt(object, key);
    return text ? UuidText::parse(std::string_view(*text)) : std::nullopt;
}

std::optional<BotSnapshot> decodeBot(const nlohmann::json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const std::optional<QUuid> id = uuidAt(object, "id");
    const std::string *name = stringAt(object, "name");
    const std::string *model = stringAt(object, "model");
    const std::string *prompt = stringAt(object, "systemPrompt");
    if (!id || !name || !model || !prompt)
        return std::nullopt;
    return BotSnapshot{*id, fromUtf8(*name), fromUtf8(*model), fromUtf8(*prompt)};
}

} // namespace

QByteArray DocumentContent::encode() const
{
    // Keys in file order, compact, "/" written as "\/", everything outside ASCII as UTF-8.
    qsizetype expected = messages.size() + 128;
    for (const BotSnapshot &bot : bots)
        expected += bot.name.size() + bot.model.size() + bot.systemPrompt.size() + 96;
    JsonWriter json(expected + expected / 8, true);
    json.raw("{\"bots\":[");
    for (qsizetype i = 0; i < bots.size(); ++i) {
        const BotSnapshot &bot = bots.at(i);
        json.raw(i == 0 ? "{\"id\":" : ",{\"id\":").string(UuidText::toText(bot.id));
        json.raw(",\"name\":").string(bot.name);
        json.raw(",\"model\":").string(bot.model);
        json.raw(",\"systemPrompt\":").string(bot.systemPrompt).raw("}");
    }
    json.raw("],\"activeBotId\":").string(UuidText::toText(activeBotId));
    json.raw(",\"messages\":").string(messages).raw("}");
    return json.take();
}

std::optional<DocumentContent> DocumentContent::decode(const QByteArray &bytes)
{
    // Only a file that is exactly one JSON value, white space aside, is a payload:
    // the parser would take a NUL as the end of its input and skip a byte order
    // mark, and whatever either hides would be lost at the next save.
    if (bytes.contains('\0') || bytes.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    const nlohmann::json root =
        nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;

    const auto botsIt = root.find("bots");
    const std::optional<QUuid> active = uuidAt(root, "activeBotId");
    const std::string *messages = stringAt(root, "messages");
    if (botsIt == root.end() || !botsIt->is_array() || !active || !messages)
        return std::nullopt;

    DocumentContent content;
    content.bots.reserve(qsizetype(botsIt->size()));
    for (const nlohmann::json &object : *botsIt) {
        std::optional<BotSnapshot> bot = decodeBot(object);
        if (!bot)
            return std::nullopt;
        content.bots.append(std::move(*bot));
    }
    content.activeBotId = *active;
    content.messages = fromUtf8(*messages);
    return content;
}
