#pragma once

#include <QString>

#include <optional>

// Reads and replaces secrets in the desktop's secret store (Secret Service).
// Synchronous for its callers; every failure is silent.
namespace KeychainStore {

inline constexpr char16_t apiKeyAccount[] = u"openRouterAPIKey";

// The desktop id of the application when it has one, else "com.confabo".
QString serviceName();

// The stored text, or nothing when absent, unreadable or not UTF-8.
std::optional<QString> load(const QString &account);

// Deletes the account's item, then stores value unless it is empty.
void save(const QString &account, const QString &value);

// Whether a secret store answers at all.
bool isAvailable();

} // namespace KeychainStore
