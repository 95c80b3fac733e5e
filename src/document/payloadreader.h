#pragma once

#include "confabodocument.h"

#include <QByteArray>

#include <optional>

// Reads the JSON payload of a conversation file with simdjson's on-demand reader:
// the whole file is checked (UTF-8, structure, escapes, values nobody reads), but
// strings are decoded only where they are used, straight from the file into
// UTF-16. Needs ConfaboDocument::readPadding readable bytes past the end.
namespace PayloadReader {
std::optional<ConfaboDocument> read(const char *data, qsizetype size);
} // namespace PayloadReader
