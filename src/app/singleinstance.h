#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Keeps one Confabo process per desktop session, the way Linux desktops expect:
// the running app owns the unique bus name com.confabo.Confabo and serves
// org.freedesktop.Application at /com/confabo/Confabo. A later launch calls Open
// (or Activate) on it and exits. Without a session bus every launch runs alone.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr auto serviceName = "com.confabo.Confabo";
    static constexpr auto objectPath = "/com/confabo/Confabo";
    static constexpr auto interfaceName = "org.freedesktop.Application";
    static constexpr int callTimeoutMs = 5000;

    enum class Role {
        Primary,   // owns the name and serves the interface
        HandedOff, // a running instance took the files; this launch ends
        Alone,     // no session bus, or the owner did not answer: run on our own
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the primary instance, or hands files (paths, made absolute against
    // the working folder) to the one that already is.
    Role start(const QStringList &files, bool newWindow = false);

    // Calls Open with the files' URIs, or Activate when there are none; blocks
    // without an event loop, for a launch that does nothing else meanwhile.
    // newWindow: an untitled window as well, even when files are handed over.
    bool handOff(const QStringList &files, bool newWindow = false);

    // file:// URIs of the non-empty arguments, relative ones resolved here.
    static QStringList fileUris(const QStringList &files);

    // Called by the bus adaptor: records the request and returns at once.
    void queueOpen(const QStringList &uris);
    void queueActivate();

signals:
    // Delivered from the event loop, never inside the bus call that asked for it.
    void filesReceived(const QStringList &paths);
    void activated();

private:
    void deliver();

    QDBusConnection m_bus;
    QList<QStringList> m_queue; // an empty entry is an activation
    bool m_deliveryScheduled = false;
    bool m_registered = false;
};
