#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// Reading of the API's JSON answers, strict about the keys the client needs and
// saying exactly what was wrong when an answer cannot be read.
namespace ReplyDecoding {

// Thrown while decoding, caught where the answer is turned into a failure.
struct Undecodable {
    QString reason;
};

// Where a value sits in the answer, spelled out only when something is wrong.
struct JsonPath {
    const JsonPath *parent = nullptr;
    std::string_view key;
    qsizetype index = -1;

    JsonPath operator/(std::string_view child) const { return {this, child, -1}; }
    JsonPath operator[](qsizetype i) const { return {this, {}, i}; }
    QString toString() const;
};

enum class JsonType { object, array, string, integer };

// The JSON object of body; an empty, non-UTF-8, non-JSON or non-object body throws,
// as does one nested deeper than maxJsonDepth.
nlohmann::json parse(const QByteArray &body);
// Throws unless value has the given type.
void expect(const nlohmann::json &value, const JsonPath &path, JsonType type);
// The member key of object, of the given type; missing, null or another type throws.
const nlohmann::json &required(const nlohmann::json &object, const JsonPath &path, JsonType type);
// Like required, but missing and null give nullptr.
const nlohmann::json *optional(const nlohmann::json &object, const JsonPath &path, JsonType type);
QString text(const nlohmann::json &string);

// The decoding failure for an answer that could not be read. An OpenRouter error
// object ({"error":{"message":...}}) answered with status 200 shows its message.
ApiError failure(const QByteArray &body, const nlohmann::json *parsed, const QString &reason);

// body with every escaped lone surrogate (\ud800 with no low half after it, or a
// low half alone) made \ufffd, or nothing when it holds none.
std::optional<QByteArray> withLoneSurrogatesReplaced(const QByteArray &body);

// Decodes body with decode(json), turning anything undecodable into a failure.
template <typename T, typename Decode> Result<T> decode(const QByteArray &body, Decode decodeJson)
{
    nlohmann::json json;
    try {
        json = parse(body);
    } catch (const Undecodable &e) {
        // An answer already paid for is not thrown away for one broken escape.
        if (std::optional<QByteArray> repaired = withLoneSurrogatesReplaced(body))
            return decode<T>(*repaired, decodeJson);
        return failure(body, nullptr, e.reason);
    }
    try {
        return decodeJson(json);
    } catch (const Undecodable &e) {
        return failure(body, &json, e.reason);
    }
}

} // namespace ReplyDecoding
