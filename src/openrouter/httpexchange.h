#pragma once

#include "result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// One HTTP request of the client, with exactly the headers given.
struct OutgoingRequest {
    QUrl url;
    QByteArray method; // "GET" or "POST"
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout;  // with no byte arriving
    std::chrono::milliseconds deadline; // for the whole exchange, however slowly bytes come
    // When set, the body of a 200 answer comes here as it arrives, and the
    // response holds only what was left when the answer ended.
    std::function<void(QByteArrayView)> bodyArrived = {};
};

struct HttpResponse {
    std::optional<int> status; // nothing when the answer was not an HTTP response
    QByteArray body;
    QByteArray reasonPhrase;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name, compared without case, or empty.
    QByteArray header(QByteArrayView name) const;
};

using HttpCompletion = std::function<void(Result<HttpResponse>)>;

// One request in flight, with the same-origin redirects it follows.
class HttpExchange : public QObject {
public:
    // Ends the exchange; its completion still runs, with a transport failure.
    virtual void abort() = 0;

protected:
    HttpExchange() = default;
};

// Sends the request and calls done exactly once on the network manager's thread:
// with the whole answer, whatever its status, or with a transport failure (no
// connection, no data for the timeout, the deadline passed, an answer cut short).
// The body is sent at most once per request: a connection that ends before an
// answer is a failure, never a silent resend. Redirects are only followed within
// the same origin, so the key never reaches another host.
HttpExchange *sendHttpRequest(QNetworkAccessManager &network, const OutgoingRequest &outgoing,
                              HttpCompletion done);

// The process's network manager for the interface thread, made on first use.
QNetworkAccessManager &defaultNetworkAccessManager();
