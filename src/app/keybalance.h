#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

// What the stored API key has used and has left, as OpenRouter counts it, for the
// settings window: asked for once the window's content is built, and on refresh().
// The key travels from the secret store to the request without reaching QML.
class KeyBalance : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    enum class State { Loading, NoKey, Ready, Failed };
    Q_ENUM(State)

    explicit KeyBalance(QObject *parent = nullptr);

    State state() const { return m_state; }
    // The amounts once known; a dash before.
    QString usedText() const { return m_used; }
    QString remainingText() const { return m_remaining; }
    // What keeps the amounts from showing (no key, a failure), else empty.
    QString message() const { return m_message; }

    // Reads the key afresh and asks again; an answer still awaited is dropped.
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override { refresh(); }

signals:
    void changed();

private:
    void show(State state, const QString &used, const QString &remaining, const QString &message);

    State m_state = State::Loading;
    QString m_used;
    QString m_remaining;
    QString m_message;
    QObject *m_request = nullptr; // the context of the answer awaited; its deletion drops it
};
