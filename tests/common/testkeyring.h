#pragma once

#include <QString>

#include <functional>
#include <optional>

// The test session's private keyring, reached around ApiKey so that tests can set
// it up and check what the app left in it. Each call waits for the store's answer.
namespace TestKeyring {

// The raw bytes of the API key item, or nothing when there is none.
std::optional<QByteArray> readBytes();
// The item as text (strict UTF-8 assumed by the caller's data).
std::optional<QString> read();
// Replaces the item with these bytes; empty removes it.
bool writeBytes(const QByteArray &bytes);
bool write(const QString &text);
// Whether a secret store answers at all.
bool available();

// Stores through the shared ApiKey and waits until it has read the item back.
bool setKey(const QString &text);

// Whether call runs events of the caller's loop (a timer due now) before it returns.
bool spinsEventLoop(const std::function<void()> &call);

} // namespace TestKeyring
