#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Strict UTF-8 to text, exactly: a leading U+FEFF is kept as a character (unlike
// QString::fromUtf8, which drops it), so a document reads back as it was written.
namespace Utf8Text {
// Nothing when the bytes are not well-formed UTF-8.
std::optional<QString> decode(QByteArrayView bytes);
} // namespace Utf8Text
