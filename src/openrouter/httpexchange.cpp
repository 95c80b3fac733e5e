#include "httpexchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <memory>

namespace {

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
    if (timeout.count() % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(timeout.count() / 1000);
    return QStringLiteral("%1 ms").arg(timeout.count());
}

struct Exchange {
    HttpCompletion done;
    QUrl url;
    std::chrono::milliseconds timeout;
    std::optional<QUrl> refusedRedirect;

    void finish(ChatResult<HttpResponse> result)
    {
        if (!done)
            return;
        HttpCompletion call = std::move(done);
        done = nullptr;
        call(std::move(result));
    }

    ChatResult<HttpResponse> outcome(QNetworkReply &reply) const
    {
        if (refusedRedirect)
            return ChatError::apiError(
                QStringLiteral("the server redirected to %1; the API key is only sent to the "
                               "configured base URL")
                    .arg(refusedRedirect->toDisplayString()));

        const QNetworkReply::NetworkError error = reply.error();
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (error == QNetworkReply::OperationCanceledError)
            return ChatFailure::transport(
                QStringLiteral("Network error: no answer from %1 within %2")
                    .arg(url.host(), durationText(timeout)));
        if (isTransportError(error) || (!status.isValid() && error != QNetworkReply::NoError))
            return ChatFailure::transport(QStringLiteral("Network error talking to %1: %2")
                                              .arg(url.host(), reply.errorString()));
        if (!status.isValid())
            return HttpResponse{std::nullopt, reply.readAll()};
        return HttpResponse{status.toInt(), reply.readAll()};
    }
};

} // namespace

QNetworkReply *sendHttpRequest(QNetworkAccessManager &network, const OutgoingRequest &outgoing,
                               HttpCompletion done)
{
    QNetworkRequest request(outgoing.url);
    for (const auto &[name, value] : outgoing.headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(int(outgoing.timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply *reply =
        outgoing.method == "POST" ? network.post(request, outgoing.body) : network.get(request);
    auto exchange =
        std::make_shared<Exchange>(Exchange{std::move(done), outgoing.url, outgoing.timeout, {}});

    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, exchange](const QUrl &to) {
        const QUrl target = exchange->url.resolved(to);
        if (sameOrigin(exchange->url, target)) {
            emit reply->redirectAllowed();
        } else {
            exchange->refusedRedirect = target;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, exchange] {
        reply->deleteLater();
        exchange->finish(exchange->outcome(*reply));
    });
    // The manager deletes its replies when it goes; the caller still hears back.
    QObject::connect(reply, &QObject::destroyed, [exchange] {
        exchange->finish(
            ChatFailure::transport(QStringLiteral("Network error: the request to %1 was dropped")
                                       .arg(exchange->url.host())));
    });
    return reply;
}

ChatResult<QByteArray> bearerAuthorization(const QString &apiKey)
{
    for (const QChar c : apiKey) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return ChatError::apiError(
                QStringLiteral("the API key contains a line break or another "
                               "control character; enter it again in Settings"));
    }
    return "Bearer " + apiKey.toUtf8();
}

QNetworkAccessManager &defaultNetworkAccessManager()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
