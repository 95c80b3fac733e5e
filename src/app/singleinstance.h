#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <chrono>

class QDeadlineTimer;
class QDBusMessage;

// Keeps one Confabo process per desktop session, the way Linux desktops expect:
// the running app owns the unique bus name com.confabo.Confabo and serves
// org.freedesktop.Application at /com/confabo/Confabo. A later launch calls Open
// (or Activate) on it and exits. It never opens the files itself while the name
// has an owner, however slow that owner is to answer: two processes with the same
// file each save over the other's turns. Without a session bus it runs alone.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr auto serviceName = "com.confabo.Confabo";
    static constexpr auto objectPath = "/com/confabo/Confabo";
    static constexpr auto interfaceName = "org.freedesktop.Application";

    // How long a later launch waits on an owner that does not answer (busy, or
    // stopped): silently for `quiet`, then saying so on stderr, until `total`.
    struct Patience {
        std::chrono::milliseconds quiet{3000};
        std::chrono::milliseconds total{60000};
    };

    enum class Role {
        Primary,    // owns the name and serves the interface
        HandedOff,  // a running instance took the files; this launch ends
        Unanswered, // the owner never took them (stderr says so); this launch ends, failing
        Alone,      // no session bus to share: run on our own
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);
    SingleInstance(QDBusConnection bus, Patience patience, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the primary instance, or hands files (paths, made absolute against
    // the working folder) to the one that already is, or becomes it when that one
    // quits meanwhile. Blocks without an event loop, for a launch that does nothing
    // else meanwhile. newWindow: an untitled window as well, even with files.
    Role start(const QStringList &files, bool newWindow = false);

    // file:// URIs of the non-empty arguments, relative ones resolved here; other
    // URLs as they are.
    static QStringList fileUris(const QStringList &files);

    // Called by the bus adaptor: records the request and returns at once.
    void queueOpen(const QStringList &uris);
    void queueActivate();

signals:
    // Delivered from the event loop, never inside the bus call that asked for it.
    // Local paths, and as they came the URIs that name no local file.
    void filesReceived(const QStringList &paths);
    void activated();

private:
    QDBusMessage call(const QString &owner, const QStringList &uris,
                      const QDeadlineTimer &deadline);
    void deliver();

    QDBusConnection m_bus;
    Patience m_patience;
    QList<QStringList> m_queue; // an empty entry is an activation
    bool m_deliveryScheduled = false;
    bool m_registered = false;
};
