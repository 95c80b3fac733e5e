#pragma once

#include "botstore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

// Whether the library's last write reached the store, and if not why, in words
// for the bots window, and when to try again. A busy store is an ordinary wait:
// it is told only when it lasts.
class LibrarySaveState : public QObject {
    Q_OBJECT

public:
    explicit LibrarySaveState(QObject *parent = nullptr);

    // A write failed: remember why and try again after the retry delay.
    void failed(const StoreError &error);
    // Everything is written.
    void succeeded();

    const std::optional<StoreError> &failure() const { return m_failure; }
    // The sentence for the bots window's bar; empty while there is nothing to tell.
    const QString &message() const { return m_message; }
    static QString describe(const StoreError &error);

    // Tests shorten both.
    void setTiming(std::chrono::milliseconds retryDelay, std::chrono::milliseconds busyGrace);

signals:
    void retryDue();
    void messageChanged();

private:
    void setMessage(const QString &message);

    std::optional<StoreError> m_failure;
    QElapsedTimer m_busySince;
    std::chrono::milliseconds m_busyGrace{4000};
    QTimer m_retry;
    QString m_message;
};
