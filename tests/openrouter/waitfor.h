#pragma once

#include "result.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <optional>

// Collects what a completion delivers, and how often.
template <typename T> struct Delivery {
    int calls = 0;
    std::optional<Result<T>> result;
    bool returned = false;     // set by the test once the call has returned
    bool beforeReturn = false; // the completion ran inside the call itself
};

template <typename T> auto recorder(const std::shared_ptr<Delivery<T>> &delivery)
{
    return [delivery](Result<T> result) {
        ++delivery->calls;
        delivery->beforeReturn = !delivery->returned;
        delivery->result = std::move(result);
    };
}

// Waits for the first delivery, then lets pending events run so that a second
// one would show.
template <typename T> bool waitForDelivery(const Delivery<T> &delivery, int timeoutMs = 5000)
{
    const bool arrived = QTest::qWaitFor([&] { return delivery.calls > 0; }, timeoutMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return arrived;
}
