/*
 * Serves the model list from memory, or fetches it when there is none yet. A fetch passes through
 * three stages: the request on the caller's thread, the building of the catalogue on the thread
 * pool, and a queued step back on the call's thread that stores the list and finishes the call.
 * The cache is held by shared pointer, so work under way keeps it alive even if the service is
 * replaced meanwhile.
 */
#include "modelservice.h"
#include "answererror.h"
#include "httpexchange.h"
#include "modelcatalogue.h"
#include "pendingcall.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThreadPool>

namespace {

using Models = ModelService::Models;
using ModelsCall = PendingCall<Models>;

std::unique_ptr<ModelService> &sharedInstance()
{
    static std::unique_ptr<ModelService> instance;
    return instance;
}

// Off the interface thread; the result comes back to the call's own thread,
// where alone the cache is touched.
template <typename Cache>
void buildInBackground(QByteArray body, ModelsCall *call, std::shared_ptr<Cache> cache)
{
    // The cache type is deduced because ModelService::Cache is private and can't be named here.
    // The body is moved in, as the job outlives this function.
    QThreadPool::globalInstance()->start([body = std::move(body), call = QPointer(call), cache] {
        Result<Models> result = buildCatalogue(body);
        // No lock guards the cache, so writing it from the pool thread instead would race with
        // fetchModels.
        QMetaObject::invokeMethod(
            call,
            [call, cache, result = std::move(result)] {
                if (!call)
                    return;
                // A failed or abandoned call stores nothing, so the next fetch asks the server
                // again.
                if (result.ok() && !call->abandoned())
                    cache->models = result.value();
                call->finish(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

ModelService::ModelService(ApiEndpoint::BaseURLProvider baseURL, QNetworkAccessManager *network,
                           std::chrono::milliseconds timeout, std::chrono::milliseconds deadline)
    : m_baseURL(std::move(baseURL)), m_network(network), m_timeout(timeout), m_deadline(deadline)
{
}

ModelService &ModelService::shared()
{
    // A reference to the static pointer itself, so the assignment below lasts beyond this call.
    std::unique_ptr<ModelService> &instance = sharedInstance();
    // No address until the app wires the base URL setting in with resetShared.
    if (!instance)
        instance = std::make_unique<ModelService>([] { return QString(); });
    return *instance;
}

void ModelService::resetShared(ApiEndpoint::BaseURLProvider baseURL, QNetworkAccessManager *network,
                               std::chrono::milliseconds timeout,
                               std::chrono::milliseconds deadline)
{
    // The new service starts with an empty cache of its own. A late answer to the old one lands in
    // the old cache and can't put another server's models into this one.
    sharedInstance() =
        std::make_unique<ModelService>(std::move(baseURL), network, timeout, deadline);
}

void ModelService::fetchModels(const QString &apiKey, Completion completion, QObject *context)
{
    auto *call = new ModelsCall(std::move(completion), context);
    // Filled only once an answer has been built, so two fetches made before that both send a
    // request.
    if (m_cache->models)
        return call->finishLater(*m_cache->models);
    // Having no key is a success with no models here, not an error, and it needs no valid address.
    if (apiKey.isEmpty())
        return call->finishLater(Models{});

    const Result<QUrl> url = ApiEndpoint::resolve(m_baseURL(), u"/api/v1/endpoints/zdr");
    if (!url.ok())
        return call->finishLater(url.error());
    const Result<QByteArray> authorization = ApiEndpoint::authorization(apiKey);
    if (!authorization.ok())
        return call->finishLater(authorization.error());

    const OutgoingRequest outgoing{
        url.value(), "GET", {{"Authorization", authorization.value()}}, {}, m_timeout, m_deadline};
    QNetworkAccessManager &network = m_network ? *m_network : defaultNetworkAccessManager();
    // The handler takes the cache and not this, since the service may be gone when the answer
    // comes.
    call->watch(sendHttpRequest(
        network, outgoing, [call, cache = m_cache](const Result<HttpResponse> &outcome) {
            if (!outcome.ok())
                return call->finish(outcome.error());
            const HttpResponse &response = outcome.value();
            if (response.status != 200)
                return call->finish(ApiError::apiError(AnswerError::detail(
                    response, QCoreApplication::translate("ChatService", "Unknown error"))));
            // The call is still unfinished at this point; the queued step of buildInBackground
            // finishes it.
            buildInBackground(response.body, call, cache);
        }));
}
