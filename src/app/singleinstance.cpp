#include "singleinstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcConfaboInstance, "confabo.instance")

namespace {

using namespace Qt::StringLiterals;

// org.freedesktop.Application, as desktops and launchers call it.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance *instance)
        : QDBusAbstractAdaptor(instance), m_instance(instance)
    {
    }

public slots:
    void Activate(const QVariantMap &) { m_instance->queueActivate(); }
    void Open(const QStringList &uris, const QVariantMap &) { m_instance->queueOpen(uris); }
    void ActivateAction(const QString &action, const QVariantList &, const QVariantMap &)
    {
        // Our one action, "new-window", is what a plain activation does.
        if (action == "new-window"_L1)
            m_instance->queueActivate();
    }

private:
    SingleInstance *m_instance;
};

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    new ApplicationAdaptor(this);
}

SingleInstance::~SingleInstance()
{
    if (m_registered) {
        m_bus.unregisterService(QString::fromLatin1(serviceName));
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
    }
}

QStringList SingleInstance::fileUris(const QStringList &files)
{
    QStringList uris;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        // A file manager may pass file:// URLs; they are already absolute.
        if (file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(file);
            if (url.isLocalFile()) {
                uris << url.toString();
                continue;
            }
        }
        uris << QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(file)))
                    .toString();
    }
    return uris;
}

SingleInstance::Role SingleInstance::start(const QStringList &files, bool newWindow)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Role::Alone;
    // The object is up before the name, so a call that follows the name finds it.
    if (!m_bus.registerObject(QString::fromLatin1(objectPath), this,
                              QDBusConnection::ExportAdaptors)) {
        qCWarning(lcConfaboInstance) << "cannot export" << objectPath;
        return Role::Alone;
    }
    // Twice: an owner that quits between our failed claim and our call leaves the name free.
    for (int round = 0; round < 2; ++round) {
        if (m_bus.registerService(QString::fromLatin1(serviceName))) {
            m_registered = true;
            return Role::Primary;
        }
        if (handOff(files, newWindow)) {
            m_bus.unregisterObject(QString::fromLatin1(objectPath));
            return Role::HandedOff;
        }
    }
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
    return Role::Alone;
}

bool SingleInstance::handOff(const QStringList &files, bool newWindow)
{
    const QStringList uris = fileUris(files);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), uris.isEmpty() ? u"Activate"_s : u"Open"_s);
    if (uris.isEmpty())
        call << QVariantMap();
    else
        call << uris << QVariantMap();
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcConfaboInstance) << "hand-off failed:" << reply.errorMessage();
        return false;
    }
    // The files were taken: a window asked for as well is a plain activation.
    if (newWindow && !uris.isEmpty())
        handOff({}, false);
    return true;
}

void SingleInstance::queueOpen(const QStringList &uris)
{
    QStringList paths;
    for (const QString &uri : uris) {
        const QUrl url(uri);
        if (url.isLocalFile())
            paths << url.toLocalFile();
        else
            qCWarning(lcConfaboInstance) << "not a local file, ignored:" << uri;
    }
    if (paths.isEmpty())
        return;
    m_queue.append(paths);
    deliver();
}

void SingleInstance::queueActivate()
{
    m_queue.append(QStringList());
    deliver();
}

void SingleInstance::deliver()
{
    // Opening a window does a lot (it may even wait on the key store); none of it
    // may run inside the bus call, which would then be re-entered.
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_deliveryScheduled = false;
            const QList<QStringList> queue = std::exchange(m_queue, {});
            for (const QStringList &paths : queue) {
                if (paths.isEmpty())
                    emit activated();
                else
                    emit filesReceived(paths);
            }
        },
        Qt::QueuedConnection);
}

#include "singleinstance.moc"
