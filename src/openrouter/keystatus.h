#pragma once

#include "apiendpoint.h"
#include "result.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QObject;

// What OpenRouter says about the API key itself (GET /api/v1/key), in credits.
struct KeyStatus {
    double usage = 0;                     // spent with this key so far
    std::optional<double> limit;          // nothing: the key has no limit
    std::optional<double> limitRemaining; // nothing when there is no limit

    friend bool operator==(const KeyStatus &, const KeyStatus &) = default;
};

// The key's status from an answer's body, or why it cannot be read.
Result<KeyStatus> decodeKeyStatus(const QByteArray &body);

// Asks OpenRouter what the key has used and has left. Used from the interface
// thread; each call asks afresh, since the figures change with every reply.
class KeyStatusService {
public:
    using Completion = std::function<void(Result<KeyStatus>)>;

    // A status is one small answer: it has no reason to take minutes.
    static constexpr std::chrono::milliseconds defaultDeadline{60'000};

    explicit KeyStatusService(ApiEndpoint::BaseURLProvider baseURL,
                              QNetworkAccessManager *network = nullptr,
                              std::chrono::milliseconds timeout = ApiEndpoint::defaultTimeout,
                              std::chrono::milliseconds deadline = defaultDeadline);

    // The one instance of the process, made on first use (with no address).
    static KeyStatusService &shared();
    // Replaces the shared instance (the app wires the base URL setting in; tests
    // point it at a loopback server). Calls in flight still complete.
    static void resetShared(ApiEndpoint::BaseURLProvider baseURL,
                            QNetworkAccessManager *network = nullptr,
                            std::chrono::milliseconds timeout = ApiEndpoint::defaultTimeout,
                            std::chrono::milliseconds deadline = defaultDeadline);

    // completion runs exactly once, on this thread, never before returning; a
    // context's destruction cancels the call. An empty key is missingAPIKey.
    void fetch(const QString &apiKey, Completion completion, QObject *context = nullptr) const;

private:
    ApiEndpoint::BaseURLProvider m_baseURL;
    QNetworkAccessManager *m_network;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
};
