#pragma once

#include "botsnapshot.h"

#include <QString>

// A bot as readable JSON for the clipboard: the bot object of a conversation
// file (same keys, key order, UUID form and escaping, "/" as "\/"), laid out
// over several lines with two-space indentation and no final line break.
QString prettyBotJson(const BotSnapshot &bot);
