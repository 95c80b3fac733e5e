#include "confabodocument.h"
#include "uuidtext.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace {

using ordered_json = nlohmann::ordered_json;

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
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
    ordered_json botsArray = ordered_json::array();
    for (const BotSnapshot &bot : bots) {
        ordered_json object = ordered_json::object();
        object["id"] = utf8(UuidText::toText(bot.id));
        object["name"] = utf8(bot.name);
        object["model"] = utf8(bot.model);
        object["systemPrompt"] = utf8(bot.systemPrompt);
        botsArray.push_back(std::move(object));
    }
    ordered_json root = ordered_json::object();
    root["bots"] = std::move(botsArray);
    root["activeBotId"] = utf8(UuidText::toText(activeBotId));
    root["messages"] = utf8(messages);

    // QString::toUtf8 always yields valid UTF-8, so the strict handler cannot throw here.
    const std::string compact = root.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);

    // In compact output a "/" can only stand inside a string, where it is written "\/".
    QByteArray out;
    out.reserve(qsizetype(compact.size() + compact.size() / 64 + 16));
    std::string_view rest(compact);
    for (size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
        out.append(rest.data(), qsizetype(slash));
        out.append("\\/", 2);
        rest.remove_prefix(slash + 1);
    }
    out.append(rest.data(), qsizetype(rest.size()));
    return out;
}

std::optional<DocumentContent> DocumentContent::decode(const QByteArray &bytes)
{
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
