#pragma once

#include "chatreply.h"
#include "replydecoding.h"

#include <nlohmann/json.hpp>

// The parts of a chat answer beyond a plain string reply, for the thorough reader.
namespace ReplyDecoding {

// The reply of one choice's message: content as a string, or its text parts in
// order when it is an array; the refusal when content is null or missing; an empty
// reply for a null content without one. Anything else throws.
QString messageContent(const nlohmann::json &message, const JsonPath &path);

// Model, provider, usage, finish reason and reasoning, each when present with its
// type: none of it is required, so that a reply paid for is never dropped for it.
void readExtras(const nlohmann::json &root, const nlohmann::json &choice, ChatReply &reply);

} // namespace ReplyDecoding
