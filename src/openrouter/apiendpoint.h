#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// Where the OpenRouter API lives. The bearer key travels to this address, so
// only https, or plain http to this computer, is accepted.
namespace ApiEndpoint {

inline constexpr std::chrono::milliseconds defaultTimeout{60'000}; // with no byte arriving
// The whole of one request. Reasoning models may think for many minutes before a
// non-streamed reply, while the service keeps the connection alive with blanks.
inline constexpr std::chrono::milliseconds defaultDeadline{15 * 60'000};

// Read again for every request, so a changed setting applies at once. The
// address, and its default, come from the preferences.
using BaseURLProvider = std::function<QString()>;

// The base URL with path appended, or an apiError saying why the base URL is refused.
Result<QUrl> resolve(const QString &baseURL, QStringView path);

// "Bearer " and the key, or an apiError when the key holds a line break or another
// control character, which would end the header and let the rest pose as more headers.
Result<QByteArray> authorization(const QString &apiKey);

} // namespace ApiEndpoint
