// The JSON payload of a conversation file: what is encoded and decoded.

#include "confabodocument.h"
#include "jsonwriter.h"
#include "payloadreader.h"
#include "uuidtext.h"

#include <QIODevice>

#include <string_view>

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

QByteArray ConfaboDocument::encode() const
{
    // Keys in file order, compact, "/" written as "\/", everything outside ASCII as UTF-8.
    // One buffer for the worst case, so that a long transcript is never copied to a
    // bigger one midway; pages that stay unwritten cost nothing, and take() gives
    // the rest back.
    constexpr qsizetype uuid = 36;
    constexpr qsizetype keys = 64; // the keys, brackets and separators, with room to spare
    qsizetype expected =
        keys + JsonWriter::worstCase(uuid) + JsonWriter::worstCase(messages.size());
    for (const BotSnapshot &bot : bots)
        expected += keys + JsonWriter::worstCase(uuid) + JsonWriter::worstCase(bot.name.size()) +
                    JsonWriter::worstCase(bot.model.size()) +
                    JsonWriter::worstCase(bot.systemPrompt.size());
    JsonWriter json(expected, true);
    encodeHead(json);
    json.stringPiece(messages).raw("\"}");
    return json.take();
}

void ConfaboDocument::encodeHead(JsonWriter &json) const
{
    json.raw("{\"bots\":[");
    for (qsizetype i = 0; i < bots.size(); ++i) {
        const BotSnapshot &bot = bots.at(i);
        json.raw(i == 0 ? "{\"id\":" : ",{\"id\":").string(UuidText::toText(bot.id));
        json.raw(",\"name\":").string(bot.name);
        json.raw(",\"model\":").string(bot.model);
        json.raw(",\"systemPrompt\":").string(bot.systemPrompt).raw("}");
    }
    json.raw("],\"activeBotId\":").string(UuidText::toText(activeBotId));
    json.raw(",\"messages\":\"");
}

bool ConfaboDocument::encodeTo(QIODevice &device, qsizetype sliceUnits) const
{
    sliceUnits = std::max<qsizetype>(sliceUnits, 2);
    JsonWriter json(JsonWriter::worstCase(sliceUnits) + 4096, true);
    const auto flush = [&] {
        const bool written = device.write(json.bytes()) == json.bytes().size();
        json.clear();
        return written;
    };
    encodeHead(json);
    const QStringView text = messages;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(sliceUnits, text.size() - at);
        // A surrogate pair stays whole, or each half would be written as U+FFFD.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate() &&
            text[at + length].isLowSurrogate())
            --length;
        json.stringPiece(text.sliced(at, length));
        at += length;
        if (!flush())
            return false;
    }
    json.raw("\"}");
    return flush();
}

std::optional<ConfaboDocument> ConfaboDocument::decode(const QByteArray &bytes)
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
    QByteArray copy;
    if (bytes.capacity() - size < readPadding) {
        copy.reserve(size + readPadding);
        copy.append(QByteArrayView(bytes));
        data = copy.constData();
    }

    return PayloadReader::read(data, size);
}
