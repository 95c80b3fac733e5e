/*
 * Decides where a request goes and what its authorization value is. resolve checks the base URL
 * step by step and appends the path, while authorization checks the key before encoding it. Both
 * report a refusal as an ApiError inside the Result, and neither keeps state.
 */
#include "apiendpoint.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace ApiEndpoint {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress reads numeric addresses and looks up no names, so "localhost" is compared by
    // name above and other host names count as remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ApiError refused(const QString &baseURL, const QString &why)
{
    return ApiError::apiError(
        QCoreApplication::translate("ApiEndpoint", "the OpenRouter base URL \"%1\" is refused: %2")
            .arg(baseURL, why));
}

} // namespace

Result<QUrl> resolve(const QString &baseURL, QStringView path)
{
    QUrl url(baseURL.trimmed(), QUrl::StrictMode);
    // Text without a scheme, such as "example.org/api", is a relative URL and stops here.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return refused(baseURL, QCoreApplication::translate(
                                    "ApiEndpoint", "it is not an absolute http or https URL"));
    if (url.hasQuery() || url.hasFragment())
        return refused(baseURL, QCoreApplication::translate(
                                    "ApiEndpoint", "it must not have a query or a fragment"));

    const QString scheme = url.scheme().toLower();
    if (scheme == u"http") {
        if (!isLoopbackHost(url.host()))
            return refused(
                baseURL, QCoreApplication::translate("ApiEndpoint",
                                                     "the API key is only sent over https, or over "
                                                     "http to this computer (127.0.0.1, ::1, "
                                                     "localhost)"));
    } else if (scheme != u"https") {
        return refused(baseURL,
                       QCoreApplication::translate("ApiEndpoint", "only https URLs are accepted"));
    }

    // Trailing slashes go so that "/v1/" and "/chat" give "/v1/chat"; path has to bring its own
    // leading slash, as none is added.
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path.toString());
    return url;
}

Result<QByteArray> authorization(const QString &apiKey)
{
    for (const QChar c : apiKey) {
        // The message does not quote the key, since error text is shown to people.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return ApiError::apiError(QCoreApplication::translate(
                "ApiEndpoint", "the API key contains a line break or another "
                               "control character; enter it again in Settings"));
    }
    return "Bearer " + apiKey.toUtf8();
}

} // namespace ApiEndpoint
