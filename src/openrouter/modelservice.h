#pragma once

#include "apiendpoint.h"
#include "openroutermodel.h"
#include "result.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The model catalogue: fetched from the zero-data-retention endpoint list once
// per run, then served from memory. Used from the interface thread; the decoding,
// fold and sort of an answer run on the thread pool.
class ModelService {
public:
    using Models = QList<OpenRouterModel>;
    using Completion = std::function<void(Result<Models>)>;

    explicit ModelService(ApiEndpoint::BaseURLProvider baseURL,
                          QNetworkAccessManager *network = nullptr,
                          std::chrono::milliseconds timeout = ApiEndpoint::defaultTimeout,
                          std::chrono::milliseconds deadline = ApiEndpoint::defaultDeadline);

    // The one instance of the process, made on first use (with no address).
    static ModelService &shared();
    // Replaces the shared instance, dropping its cache (the app wires the base URL
    // setting in; tests point it at a loopback server). Calls in flight still complete.
    static void resetShared(ApiEndpoint::BaseURLProvider baseURL,
                            QNetworkAccessManager *network = nullptr,
                            std::chrono::milliseconds timeout = ApiEndpoint::defaultTimeout,
                            std::chrono::milliseconds deadline = ApiEndpoint::defaultDeadline);

    // The cached list if there is one, whatever the key; else an empty list for an
    // empty key (not cached); else fetched, and cached when it arrives whole.
    // completion runs exactly once, on this thread, never before returning; a
    // context's destruction cancels the call and leaves the cache as it was.
    void fetchModels(const QString &apiKey, Completion completion, QObject *context = nullptr);

    std::optional<Models> cachedModels() const { return m_cache->models; }

private:
    struct Cache {
        std::optional<Models> models;
    };

    ApiEndpoint::BaseURLProvider m_baseURL;
    QNetworkAccessManager *m_network;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
    std::shared_ptr<Cache> m_cache = std::make_shared<Cache>();
};
