#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The deepest nesting of arrays and objects any of our JSON readers takes, the
// outermost value being level 1: JSON nested deeper is refused, not read. Well
// below simdjson's own limit (1024), and shallow enough that a walk recursing once
// per level fits any thread's stack.
inline constexpr int maxJsonDepth = 256;

// Decodes one JSON string token straight from the file's UTF-8 into UTF-16, in one
// pass (many megabytes of transcript should cost about a copy). The token starts
// at its opening quote; what follows the closing quote may only be white space.
// The bytes must already be known to be UTF-8 without raw control characters: the
// JSON reader checks both for the whole file before any string is decoded.
namespace JsonStringReader {
// Nothing on a bad escape or an unpaired surrogate escape. `room` more units are
// left free after the text, for appends that should not move it.
std::optional<QString> decode(std::string_view token, qsizetype room = 0);
// The same string as UTF-8, into out (replaced), accepting exactly what decode
// accepts: for searching a transcript without widening it.
bool decodeUtf8(std::string_view token, std::string &out);
// Whether [p, end) holds only JSON's white space (space, tab, line feed, carriage return).
bool onlyWhiteSpace(const char *p, const char *end);
} // namespace JsonStringReader
