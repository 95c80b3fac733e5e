#include "confabodocument.h"
#include "jsonwriter.h"
#include "utf8text.h"
#include "uuidtext.h"

#include <simdjson.h>

#include <string_view>

namespace {

namespace dom = simdjson::dom;

static_assert(DocumentContent::readPadding >= simdjson::SIMDJSON_PADDING);

// The value under key; of two equal keys the last one counts.
simdjson::simdjson_result<dom::element> fieldAt(const dom::object &object, std::string_view key)
{
    simdjson::simdjson_result<dom::element> found(simdjson::NO_SUCH_FIELD);
    for (const dom::key_value_pair field : object) {
        if (field.key == key)
            found = simdjson::simdjson_result<dom::element>(dom::element(field.value));
    }
    return found;
}

std::optional<std::string_view> stringAt(const dom::object &object, std::string_view key)
{
    std::string_view text;
    if (fieldAt(object, key).get_string().get(text))
        return std::nullopt;
    return text;
}

// A string field as text, a leading U+FEFF included; the reader has checked its UTF-8.
std::optional<QString> textAt(const dom::object &object, std::string_view key)
{
    const std::optional<std::string_view> text = stringAt(object, key);
    if (!text)
        return std::nullopt;
    return Utf8Text::decode(QByteArrayView(text->data(), qsizetype(text->size())));
}

std::optional<QUuid> uuidAt(const dom::object &object, std::string_view key)
{
    const std::optional<std::string_view> text = stringAt(object, key);
    return text ? UuidText::parse(*text) : std::nullopt;
}

std::optional<BotSnapshot> decodeBot(const dom::element &element)
{
    dom::object object;
    if (element.get_object().get(object))
        return std::nullopt;
    std::optional<QUuid> id = uuidAt(object, "id");
    std::optional<QString> name = textAt(object, "name");
    std::optional<QString> model = textAt(object, "model");
    std::optional<QString> prompt = textAt(object, "systemPrompt");
    if (!id || !name || !model || !prompt)
        return std::nullopt;
    return BotSnapshot{*id, std::move(*name), std::move(*model), std::move(*prompt)};
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One reader per thread, kept: its buffers are sized by the largest file read so
// far, and a fresh mapping for every read would cost a page fault per 4 KiB.
dom::parser &threadParser()
{
    thread_local dom::parser parser;
    return parser;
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
    // Only an object can be a payload; anything else is text and needs no JSON reader.
    // A byte order mark is not JSON white space, so a file that starts with one is
    // text too, and keeps the mark.
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype first = 0;
    while (first < size && isJsonSpace(data[first]))
        ++first;
    if (first == size || data[first] != '{')
        return std::nullopt;

    // The reader looks a little past the end; copy only when the caller left no room.
    simdjson::padded_string copy;
    if (bytes.capacity() - size < qsizetype(readPadding)) {
        copy = simdjson::padded_string(data, size_t(size));
        data = copy.data();
    }

    // The whole file must be one value, checked to the last byte: strict UTF-8, no
    // raw control characters in strings, nothing but white space after the value
    // (a NUL included), any key order; the last of two equal keys counts.
    dom::element root;
    if (threadParser().parse(data, size_t(size), false).get(root))
        return std::nullopt;
    dom::object object;
    dom::array botArray;
    if (root.get_object().get(object) || fieldAt(object, "bots").get_array().get(botArray))
        return std::nullopt;
    std::optional<QUuid> active = uuidAt(object, "activeBotId");
    std::optional<QString> messages = textAt(object, "messages");
    if (!active || !messages)
        return std::nullopt;

    DocumentContent content;
    content.bots.reserve(qsizetype(botArray.size()));
    for (const dom::element element : botArray) {
        std::optional<BotSnapshot> bot = decodeBot(element);
        if (!bot)
            return std::nullopt;
        content.bots.append(std::move(*bot));
    }
    content.activeBotId = *active;
    content.messages = std::move(*messages);
    return content;
}
