/*
 * Writes the braces, keys and indentation as fixed literals and passes the bot's texts through the
 * writer's string(), so the literals alone set key order and layout.
 */
#include "botexport.h"
#include "jsonwriter.h"
#include "uuidtext.h"

QString prettyBotJson(const BotSnapshot &bot)
{
    JsonWriter json(bot.name.size() + bot.model.size() + bot.systemPrompt.size() + 128, true);
    json.raw("{\n  \"id\" : ").string(UuidText::toText(bot.id));
    json.raw(",\n  \"name\" : ").string(bot.name);
    json.raw(",\n  \"model\" : ").string(bot.model);
    json.raw(",\n  \"systemPrompt\" : ").string(bot.systemPrompt).raw("\n}");
    return QString::fromUtf8(json.take());
}
