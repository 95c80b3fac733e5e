#include "httpexchange.h"
#include "singlesendbody.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 readPiece = 1024 * 1024;
// A length announced beyond this is not taken on trust.
constexpr qint64 maximumReservation = qint64(1) << 30;

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// Errors that mean the answer did not arrive whole. Qt also reports HTTP error
// statuses as errors; those still carry a complete answer to classify.
bool isTransportError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    if (error < 100)
        return true;
    if (error < 200)
        return error != QNetworkReply::ProxyAuthenticationRequiredError;
    return error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

QString durationText(std::chrono::milliseconds timeout)
{
    // The counts are worked out first: lupdate loses its way in a division
    // inside the arguments of translate().
    const qint64 ms = timeout.count();
    const int minutes = int(ms / 60000);
    const int seconds = int(ms / 1000);
    if (ms > 60000 && ms % 60000 == 0)
        return QCoreApplication::translate("HttpExchange", "%n minute(s)", nullptr, minutes);
    if (ms % 1000 == 0)
        return QCoreApplication::translate("HttpExchange", "%n second(s)", nullptr, seconds);
    return QCoreApplication::translate("HttpExchange", "%1 ms").arg(ms);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr int maximumRedirects = 10;

class Exchange final : public HttpExchange {
public:
    Exchange(QNetworkAccessManager &network, OutgoingRequest outgoing, HttpCompletion done)
        : m_network(&network), m_origin(outgoing.url), m_outgoing(std::move(outgoing)),
          m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        m_deadline.setTimerType(Qt::CoarseTimer);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            m_deadlinePassed = true;
            abort();
        });
        m_deadline.start(m_outgoing.deadline);
        send();
    }

    void abort() override
    {
        if (m_current)
            m_current->abort();
    }

private:
    void send()
    {
        if (!m_network)
            return finish(dropped());
        QNetworkRequest request(m_outgoing.url);
        for (const auto &[name, value] : m_outgoing.headers)
            request.setRawHeader(name, value);
        request.setTransferTimeout(int(m_outgoing.timeout.count()));
        // Redirects are ours to follow: Qt would need to read the body a second time.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = nullptr;
        if (m_outgoing.method == "POST") {
            auto *body = new SingleSendBody(m_outgoing.body);
            request.setHeader(QNetworkRequest::ContentLengthHeader, m_outgoing.body.size());
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            reply = m_network->post(request, body);
            body->setParent(reply);
        } else {
            reply = m_network->get(request);
        }
        m_current = reply;
        m_received.clear();
        // The network thread hands a long answer over in pieces this big at most,
        // each taken in well within a frame.
        reply->setReadBufferSize(readPiece);
        connect(reply, &QIODevice::readyRead, this, [this, reply] {
            if (!m_outgoing.bodyArrived) {
                // Taken as it comes, so that a long answer is not copied whole at its
                // end, into room for all of it: growing would copy what came so far.
                if (m_received.isEmpty()) {
                    const qint64 length =
                        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                    if (length > 0 && length <= maximumReservation)
                        m_received.reserve(qsizetype(length));
                }
                m_received += reply->readAll();
                return;
            }
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                m_outgoing.bodyArrived(reply->readAll());
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            m_current = nullptr;
            reply->deleteLater();
            finished(*reply);
        });
        // The manager deletes its replies when it goes; the caller still hears back.
        connect(reply, &QObject::destroyed, this, [this, reply] {
            if (m_current == reply) {
                m_current = nullptr;
                finish(dropped());
            }
        });
    }

    ApiError dropped() const
    {
        return ApiError::transport(
            QCoreApplication::translate("HttpExchange",
                                        "Network error: the request to %1 was dropped")
                .arg(m_origin.host()));
    }

    void finished(QNetworkReply &reply)
    {
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QVariant target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute);
        // Qt itself fails a 307 or 308 with ContentReSendError, since it cannot read
        // the body again; following it here sends a fresh one, as the server asked.
        const QNetworkReply::NetworkError error = reply.error();
        if ((error == QNetworkReply::NoError || error == QNetworkReply::ContentReSendError) &&
            isRedirect(status.toInt()) && target.isValid())
            return follow(status.toInt(), m_outgoing.url.resolved(target.toUrl()));
        finish(outcome(reply));
    }

    // As a browser does: 307 and 308 repeat the request, the others turn it into a GET.
    void follow(int status, const QUrl &target)
    {
        if (!sameOrigin(m_origin, target))
            return finish(ApiError::apiError(
                QCoreApplication::translate("HttpExchange",
                                            "the server redirected to %1; the API key is only sent "
                                            "to the configured base URL")
                    .arg(target.toDisplayString())));
        if (++m_redirects > maximumRedirects)
            return finish(
                ApiError::transport(QCoreApplication::translate(
                                        "HttpExchange", "Network error: too many redirects from %1")
                                        .arg(m_origin.host())));
        m_outgoing.url = target;
        if (status != 307 && status != 308 && m_outgoing.method != "GET") {
            m_outgoing.method = "GET";
            m_outgoing.body.clear();
            m_outgoing.headers.removeIf([](const auto &h) { return h.first == "Content-Type"; });
        }
        send();
    }

    Result<HttpResponse> outcome(QNetworkReply &reply)
    {
        const QNetworkReply::NetworkError error = reply.error();
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (m_deadlinePassed)
            return ApiError::transport(
                QCoreApplication::translate("HttpExchange",
                                            "Network error: no whole answer from %1 within %2")
                    .arg(m_origin.host(), durationText(m_outgoing.deadline)));
        if (error == QNetworkReply::OperationCanceledError)
            return ApiError::transport(
                QCoreApplication::translate("HttpExchange",
                                            "Network error: no answer from %1 within %2")
                    .arg(m_origin.host(), durationText(m_outgoing.timeout)));
        // Qt asks to send the body again after a connection that ended with no
        // HTTP answer (closed, reset, or bytes that are not HTTP); it cannot be.
        if (error == QNetworkReply::ContentReSendError)
            return ApiError::transport(
                QCoreApplication::translate("HttpExchange",
                                            "Network error: the connection to %1 ended without an "
                                            "HTTP answer; the request was not sent again, so it "
                                            "is not paid for twice")
                    .arg(m_origin.host()));
        if (isTransportError(error) || (!status.isValid() && error != QNetworkReply::NoError))
            return ApiError::transport(
                QCoreApplication::translate("HttpExchange", "Network error talking to %1: %2")
                    .arg(m_origin.host(), reply.errorString()));
        if (!status.isValid())
            return HttpResponse{std::nullopt, received(reply), {}, {}};
        return HttpResponse{
            status.toInt(), received(reply),
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
            reply.rawHeaderPairs()};
    }

    // All of the answer's body: what was taken as it came, and the rest.
    QByteArray received(QNetworkReply &reply)
    {
        QByteArray body = std::exchange(m_received, {});
        body += reply.readAll();
        return body;
    }

    void finish(Result<HttpResponse> result)
    {
        if (!m_done)
            return;
        m_deadline.stop();
        m_current = nullptr;
        HttpCompletion call = std::move(m_done);
        m_done = nullptr;
        deleteLater();
        call(std::move(result));
    }

    QPointer<QNetworkAccessManager> m_network;
    QUrl m_origin;
    OutgoingRequest m_outgoing;
    HttpCompletion m_done;
    QNetworkReply *m_current = nullptr; // cleared as soon as it finishes or goes
    QTimer m_deadline;
    int m_redirects = 0;
    bool m_deadlinePassed = false;
    QByteArray m_received; // the current answer's body so far, unless streamed
};

} // namespace

HttpExchange *sendHttpRequest(QNetworkAccessManager &network, const OutgoingRequest &outgoing,
                              HttpCompletion done)
{
    return new Exchange(network, outgoing, std::move(done));
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QNetworkAccessManager &defaultNetworkAccessManager()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}
