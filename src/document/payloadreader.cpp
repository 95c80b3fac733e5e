#include "payloadreader.h"
#include "jsonstringreader.h"
#include "uuidtext.h"

#include <simdjson.h>

namespace od = simdjson::ondemand;

namespace {

static_assert(ConfaboDocument::readPadding >= simdjson::SIMDJSON_PADDING);

// One reader per thread, kept: its buffers are sized by the largest file so far.
od::parser &threadParser()
{
    thread_local od::parser parser;
    return parser;
}

od::json_type typeOf(od::value &value, bool &ok)
{
    od::json_type type{};
    if (value.type().get(type))
        ok = false;
    return type;
}

// The levels of the values this reader looks at (the root object is level 1).
constexpr int rootFieldLevel = 2;
constexpr int botLevel = 3;
constexpr int botFieldLevel = 4;

// Walks a value nobody reads, so that a malformed one still makes the file undecodable.
// One call per level: a value nested past maxJsonDepth is refused, not walked, so
// that no file can run the stack out (simdjson itself skips any depth).
bool wellFormed(od::value value, int level)
{
    bool ok = true;
    switch (typeOf(value, ok)) {
    case od::json_type::object: {
        od::object object;
        if (!ok || level > maxJsonDepth || value.get_object().get(object))
            return false;
        for (auto field : object) {
            std::string_view key;
            od::value inner;
            if (field.unescaped_key().get(key) || field.value().get(inner) ||
                !wellFormed(inner, level + 1))
                return false;
        }
        return true;
    }
    case od::json_type::array: {
        od::array array;
        if (!ok || level > maxJsonDepth || value.get_array().get(array))
            return false;
        for (auto element : array) {
            od::value inner;
            if (element.get(inner) || !wellFormed(inner, level + 1))
                return false;
        }
        return true;
    }
    case od::json_type::string: {
        std::string_view text;
        return ok && !value.get_string().get(text);
    }
    case od::json_type::number: {
        // As a double, so that an integer past 64 bits is still a number.
        double number = 0;
        return ok && !value.get_double().get(number);
    }
    case od::json_type::boolean: {
        bool flag = false;
        return ok && !value.get_bool().get(flag);
    }
    case od::json_type::null: {
        bool null = false;
        return ok && !value.is_null().get(null) && null;
    }
    }
    return false;
}

// A field of a known key: a value of another type leaves the field unset (a later
// equal key may still set it) but must be well-formed; ok turns false on malformed JSON.
std::optional<QString> textOf(od::value value, int level, bool &ok)
{
    if (typeOf(value, ok) != od::json_type::string) {
        ok = ok && wellFormed(value, level);
        return std::nullopt;
    }
    const std::string_view token = value.raw_json_token();
    od::raw_json_string raw;
    std::optional<QString> text = JsonStringReader::decode(token);
    if (!text || value.get_raw_json_string().get(raw))
        ok = false;
    return text;
}

std::optional<QUuid> uuidOf(od::value value, int level, bool &ok)
{
    std::string_view text;
    if (typeOf(value, ok) != od::json_type::string) {
        ok = ok && wellFormed(value, level);
        return std::nullopt;
    }
    if (value.get_string().get(text)) {
        ok = false;
        return std::nullopt;
    }
    return UuidText::parse(text);
}

std::optional<BotSnapshot> botOf(od::value value, bool &ok)
{
    if (typeOf(value, ok) != od::json_type::object) {
        ok = ok && wellFormed(value, botLevel);
        return std::nullopt;
    }
    od::object object;
    if (value.get_object().get(object)) {
        ok = false;
        return std::nullopt;
    }
    std::optional<QUuid> id;
    std::optional<QString> name, model, prompt;
    for (auto field : object) {
        std::string_view key;
        od::value inner;
        if (!ok || field.unescaped_key().get(key) || field.value().get(inner)) {
            ok = false;
            return std::nullopt;
        }
        if (key == "id")
            id = uuidOf(inner, botFieldLevel, ok);
        else if (key == "name")
            name = textOf(inner, botFieldLevel, ok);
        else if (key == "model")
            model = textOf(inner, botFieldLevel, ok);
        else if (key == "systemPrompt")
            prompt = textOf(inner, botFieldLevel, ok);
        else
            ok = wellFormed(inner, botFieldLevel);
    }
    if (!ok || !id || !name || !model || !prompt)
        return std::nullopt;
    return BotSnapshot{*id, std::move(*name), std::move(*model), std::move(*prompt)};
}

std::optional<BotSnapshots> botsOf(od::value value, bool &ok)
{
    if (typeOf(value, ok) != od::json_type::array) {
        ok = ok && wellFormed(value, rootFieldLevel);
        return std::nullopt;
    }
    od::array array;
    if (value.get_array().get(array)) {
        ok = false;
        return std::nullopt;
    }
    BotSnapshots bots;
    bool complete = true;
    for (auto element : array) {
        od::value inner;
        if (!ok || element.get(inner)) {
            ok = false;
            return std::nullopt;
        }
        // A bad bot spoils the list, but the rest must still be well-formed.
        std::optional<BotSnapshot> bot = botOf(inner, ok);
        if (bot && complete)
            bots.append(std::move(*bot));
        else
            complete = false;
    }
    if (!ok || !complete)
        return std::nullopt;
    return bots;
}

} // namespace

std::optional<PayloadReader::Parts> PayloadReader::readParts(const char *data, qsizetype size)
{
    od::document document;
    od::object root;
    std::string_view whole;
    const simdjson::padded_string_view input(data, size_t(size),
                                             size_t(size) + simdjson::SIMDJSON_PADDING);
    if (threadParser().iterate(input).get(document) || document.get_object().get(root) ||
        root.raw_json().get(whole))
        return std::nullopt;
    // Nothing but white space after the value (a NUL or a second value is text).
    if (!JsonStringReader::onlyWhiteSpace(whole.data() + whole.size(), data + size))
        return std::nullopt;
    document.rewind();
    if (document.get_object().get(root))
        return std::nullopt;

    bool ok = true;
    std::optional<BotSnapshots> bots;
    std::optional<QUuid> active;
    Parts parts;
    for (auto field : root) {
        std::string_view key;
        od::value value;
        if (!ok || field.unescaped_key().get(key) || field.value().get(value))
            return std::nullopt;
        if (key == "bots") {
            bots = botsOf(value, ok);
        } else if (key == "activeBotId") {
            active = uuidOf(value, rootFieldLevel, ok);
        } else if (key == "messages") {
            // A value of another type leaves the transcript unset, as in textOf.
            if (typeOf(value, ok) != od::json_type::string) {
                ok = ok && wellFormed(value, rootFieldLevel);
                parts.messageTokens.emplace_back();
                continue;
            }
            const std::string_view token = value.raw_json_token();
            od::raw_json_string raw;
            if (value.get_raw_json_string().get(raw))
                ok = false;
            parts.messageTokens.push_back(token);
        } else {
            ok = wellFormed(value, rootFieldLevel);
        }
    }
    if (!ok || !bots || !active || parts.messageTokens.empty() ||
        parts.messageTokens.back().empty())
        return std::nullopt;
    parts.bots = std::move(*bots);
    parts.activeBotId = *active;
    return parts;
}

std::optional<ConfaboDocument> PayloadReader::read(const char *data, qsizetype size)
{
    std::optional<Parts> parts = readParts(data, size);
    if (!parts)
        return std::nullopt;
    std::optional<QString> messages;
    for (const std::string_view token : parts->messageTokens) {
        if (token.empty())
            continue;
        // Room for the turns to come: the messages of an open window share the
        // transcript's storage, so a transcript that outgrows it is copied whole.
        messages = JsonStringReader::decode(token, qsizetype(token.size() / 2));
        if (!messages)
            return std::nullopt;
    }
    return ConfaboDocument{std::move(parts->bots), parts->activeBotId, std::move(*messages)};
}
