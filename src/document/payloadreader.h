#pragma once

#include "confabodocument.h"

#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

// Reads the JSON payload of a conversation file with simdjson's on-demand reader:
// the whole file is checked (UTF-8, structure, escapes, values nobody reads), but
// strings are decoded only where they are used, straight from the file into
// UTF-16. Needs ConfaboDocument::readPadding readable bytes past the end.
namespace PayloadReader {
std::optional<ConfaboDocument> read(const char *data, qsizetype size);

// The same checks, except that the transcript is left as its JSON string tokens
// (one per "messages" key, the last one counts; empty for a value that is no
// string), for a caller that reads it in
// another form. Each token must still decode for the file to be a payload.
struct Parts {
    BotSnapshots bots;
    QUuid activeBotId;
    std::vector<std::string_view> messageTokens;
};
std::optional<Parts> readParts(const char *data, qsizetype size);
} // namespace PayloadReader
