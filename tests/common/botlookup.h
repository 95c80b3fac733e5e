#pragma once

#include "uuidtext.h"

#include <QStringList>

// Tests name their bots; these find them in a list of library records or snapshots.
namespace BotLookup {

template <typename Bots> QStringList names(const Bots &bots)
{
    QStringList result;
    for (const auto &bot : bots)
        result.append(bot.name);
    return result;
}

// The id text of the first bot with that name, or an empty text.
template <typename Bots> QString idOf(const Bots &bots, const QString &name)
{
    for (const auto &bot : bots) {
        if (bot.name == name)
            return UuidText::toText(bot.id);
    }
    return {};
}

} // namespace BotLookup
