#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The API key in the desktop's secret store (Secret Service), read and written
// asynchronously, one step at a time, in the order asked. Windows watch its state;
// QML never sees the key text. C++ callers that need the text ask for a fresh read.
class ApiKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY hasKeyChanged)

public:
    // Loading until the store first answers; afterwards the latest answer.
    enum class State { Loading, Ready, NoSecretStore };
    Q_ENUM(State)

    using KeyCallback = std::function<void(const QString &key)>;

    // The one item's account name.
    static inline const QString account = QStringLiteral("openRouterAPIKey");
    // The desktop id of the application when it has one, else "com.confabo".
    static QString serviceName();

    // A holder of its own (tests). Not default-constructible: Qt 6.4 would then build
    // the QML singleton with this constructor instead of create().
    explicit ApiKey(QObject *parent);

    // The process's one holder, shared with QML.
    static ApiKey *instance();
    static ApiKey *create(QQmlEngine *, QJSEngine *);
    // Tests: the next instance() starts afresh. Not while a QML engine holds the old one.
    static void resetInstance();
    // Start-up: the shared holder queues its steps but leaves the secret store alone
    // until released, so that the first frame does not wait on the store's session.
    static void holdSharedSteps();
    static void releaseSharedSteps();

    State state() const { return m_state; }
    bool hasKey() const { return !m_key.isEmpty(); }
    // True while a read or a store is queued or running.
    bool isBusy() const { return !m_steps.empty(); }
    // True while a store is queued or running: the app must not end before it is done.
    bool isStoring() const;

    // Reads the store again; overlapping reads are one read.
    Q_INVOKABLE void reload();
    // Replaces the item (delete, then add unless text is empty), then reads it back.
    Q_INVOKABLE void store(const QString &text);

    // C++ only: runs callback with the key ("" when none) from a read that starts
    // no earlier than this call's queue position, so it follows every earlier store.
    // Never called back once context is destroyed; never before returning.
    void readFresh(QObject *context, KeyCallback callback);

signals:
    void stateChanged();
    void hasKeyChanged();
    // The state or the key text changed (the text itself is for C++ only).
    void changed();
    // The last store asked for has been carried out (or has failed).
    void storesFinished();

private:
    struct Waiter {
        QPointer<QObject> context;
        KeyCallback callback;
    };
    struct Step {
        enum Kind { Read, Delete, Write } kind;
        QString text;
        QList<Waiter> waiters;
    };

    Step &queueRead();
    void runNext();
    void startFront();
    void finishFront(bool storeAnswered, const QString &key);

    ApiKey(QObject *parent, bool held);

    std::deque<Step> m_steps; // the front one runs
    bool m_running = false;
    bool m_held = false;
    State m_state = State::Loading;
    QString m_key;
};
