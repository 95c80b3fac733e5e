/*
 * Fetches what the server says about one API key and turns the answer into a KeyStatus or an
 * error. The key, the address and the authorization are checked in that order, then a GET goes out
 * and its outcome reaches the caller through a PendingCall. A 200 body is decoded under "data",
 * where usage must be present and the two limits may be absent; any other answer becomes an error
 * whose text is picked from the body. The shared service sits in one function-local static, filled
 * on demand and replaceable.
 */
#include "keystatus.h"
#include "httpexchange.h"
#include "pendingcall.h"
#include "replydecoding.h"
#include "utf8text.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace {

using ReplyDecoding::JsonPath;
using ReplyDecoding::Undecodable;

// A number in credits; null counts as absent, as OpenRouter writes "no limit".
std::optional<double> optionalAmount(const nlohmann::json &object, const JsonPath &path)
{
    // Only the path's last key is looked up, so object must be the one its parent path names; the
    // full path serves the error text.
    const auto found = object.find(path.key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    // Integers and fractions both pass, so 5 reads as 5.0, while a quoted "5" is refused.
    if (!found->is_number())
        throw Undecodable{
            QCoreApplication::translate("KeyStatus", "%1 is not a number").arg(path.toString())};
    return found->get<double>();
}

// The line Settings shows for a refused request: OpenRouter's own message when the
// body is its error object, else the start of the body, or the status alone.
QString refusal(const HttpResponse &response)
{
    // Counted in UTF-16 units, for the server's message and the raw body alike.
    constexpr qsizetype longest = 300;
    try {
        const nlohmann::json json = ReplyDecoding::parse(response.body);
        // On JSON that is not an object, find gives end(), so an array or a bare number falls
        // through to the raw text below.
        const auto error = json.find("error");
        if (error != json.end() && error->is_object()) {
            const auto message = error->find("message");
            // An empty message would make a blank line in Settings, so it too falls through to the
            // body.
            if (message != error->end() && message->is_string() &&
                !message->get<std::string>().empty())
                return ReplyDecoding::text(*message).left(longest);
        }
    } catch (const ReplyDecoding::Undecodable &) {
        // Not JSON: the body is shown as it is.
    }
    // A body that does not decode counts as empty, which leads on to the status line.
    const QString text = Utf8Text::decode(response.body).value_or(QString()).trimmed();
    // 300 units are shown whole; 301 are cut to 300 and gain the ellipsis.
    if (!text.isEmpty())
        return text.size() > longest ? text.left(longest) + QStringLiteral("…") : text;
    return response.status
               ? QCoreApplication::translate("KeyStatus", "HTTP status %1").arg(*response.status)
               : QCoreApplication::translate("KeyStatus", "no HTTP status");
}

// Returned by reference, so that shared and resetShared fill and replace the same pointer.
std::unique_ptr<KeyStatusService> &sharedInstance()
{
    static std::unique_ptr<KeyStatusService> instance;
    return instance;
}

} // namespace

Result<KeyStatus> decodeKeyStatus(const QByteArray &body)
{
    using namespace ReplyDecoding;
    return decode<KeyStatus>(body, [](const nlohmann::json &json) {
        const JsonPath root;
        const JsonPath dataPath = root / "data";
        const nlohmann::json &data = required(json, dataPath, JsonType::object);
        KeyStatus status;
        // Absent and null look the same here, so both are reported as missing. For example
        // {"data":{"usage":1.5,"limit":null}} gives usage 1.5 and no limits, while
        // {"data":{"limit":10}} fails.
        const std::optional<double> usage = optionalAmount(data, dataPath / "usage");
        if (!usage)
            throw Undecodable{QCoreApplication::translate("ReplyDecoding", "%1 is missing")
                                  .arg((dataPath / "usage").toString())};
        status.usage = *usage;
        status.limit = optionalAmount(data, dataPath / "limit");
        status.limitRemaining = optionalAmount(data, dataPath / "limit_remaining");
        return status;
    });
}

KeyStatusService::KeyStatusService(ApiEndpoint::BaseURLProvider baseURL,
                                   QNetworkAccessManager *network,
                                   std::chrono::milliseconds timeout,
                                   std::chrono::milliseconds deadline)
    : m_baseURL(std::move(baseURL)), m_network(network), m_timeout(timeout), m_deadline(deadline)
{
}

KeyStatusService &KeyStatusService::shared()
{
    std::unique_ptr<KeyStatusService> &instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<KeyStatusService>([] { return QString(); });
    return *instance;
}

void KeyStatusService::resetShared(ApiEndpoint::BaseURLProvider baseURL,
                                   QNetworkAccessManager *network,
                                   std::chrono::milliseconds timeout,
                                   std::chrono::milliseconds deadline)
{
    // The assignment destroys the old service, so a reference kept from shared() must not be used
    // after this. Requests under way don't mind: their handler captures the call and not the
    // service.
    sharedInstance() =
        std::make_unique<KeyStatusService>(std::move(baseURL), network, timeout, deadline);
}

void KeyStatusService::fetch(const QString &apiKey, Completion completion, QObject *context) const
{
    // Made before the checks, so that an early failure also goes through finishLater and the
    // completion never runs inside fetch.
    auto *call = new PendingCall<KeyStatus>(std::move(completion), context);
    if (apiKey.isEmpty())
        return call->finishLater(ApiError::missingApiKey());
    // The provider is asked on each fetch, so a changed base URL counts from the next one.
    const Result<QUrl> url = ApiEndpoint::resolve(m_baseURL(), u"/api/v1/key");
    if (!url.ok())
        return call->finishLater(url.error());
    const Result<QByteArray> authorization = ApiEndpoint::authorization(apiKey);
    if (!authorization.ok())
        return call->finishLater(authorization.error());

    const OutgoingRequest outgoing{
        url.value(), "GET", {{"Authorization", authorization.value()}}, {}, m_timeout, m_deadline};
    QNetworkAccessManager &network = m_network ? *m_network : defaultNetworkAccessManager();
    call->watch(sendHttpRequest(network, outgoing, [call](const Result<HttpResponse> &outcome) {
        if (!outcome.ok())
            return call->finish(outcome.error());
        const HttpResponse &response = outcome.value();
        // The status is optional: an answer without one differs from 200 and is refused as well.
        if (response.status != 200)
            return call->finish(ApiError::apiError(refusal(response)));
        call->finish(decodeKeyStatus(response.body));
    }));
}
