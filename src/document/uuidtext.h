#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

// The one text form of a UUID in files and preferences: 8-4-4-4-12 hex digits,
// written in upper case, read in either case, nothing else accepted.
namespace UuidText {
QString toText(const QUuid &uuid);
std::optional<QUuid> parse(std::string_view text);
std::optional<QUuid> parse(const QString &text);
} // namespace UuidText
