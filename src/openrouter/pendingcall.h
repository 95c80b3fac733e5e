#pragma once

#include "httpexchange.h"
#include "result.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

// One asynchronous call of the client, living on the caller's thread until its
// completion has run exactly once. Without a context object the completion always
// runs, even when whoever started the call is gone; with one, the destruction of
// the context cancels the call and the completion is dropped.
template <typename T> class PendingCall : public QObject {
public:
    using Completion = std::function<void(Result<T>)>;

    PendingCall(Completion completion, QObject *context)
        : m_completion(std::move(completion)), m_context(context), m_hasContext(context != nullptr)
    {
        if (context)
            QObject::connect(context, &QObject::destroyed, this, [this] {
                if (m_exchange)
                    m_exchange->abort();
            });
    }

    bool abandoned() const { return m_hasContext && !m_context; }

    // The request in flight, aborted when the context goes away.
    void watch(HttpExchange *exchange) { m_exchange = exchange; }

    void finish(Result<T> result)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_exchange = nullptr;
        if (!abandoned())
            m_completion(std::move(result));
        deleteLater();
    }

    // Never before the caller's own call has returned.
    void finishLater(Result<T> result)
    {
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { finish(std::move(result)); },
            Qt::QueuedConnection);
    }

private:
    Completion m_completion;
    QPointer<QObject> m_context;
    QPointer<HttpExchange> m_exchange;
    bool m_hasContext = false;
    bool m_finished = false;
};
