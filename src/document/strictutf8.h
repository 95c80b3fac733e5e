#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The text of bytes that are UTF-8 throughout, or nothing. A leading U+FEFF is
// kept: files, keys and replies are taken exactly as they are.
std::optional<QString> strictUtf8(QByteArrayView bytes);
