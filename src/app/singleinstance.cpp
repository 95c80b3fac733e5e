#include "singleinstance.h"
#include "localfile.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUrl>

#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <stop_token>
#include <thread>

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

// For the person at the terminal that started this launch.
void tell(const QString &message)
{
    std::fprintf(stderr, "confabo: %s\n", qPrintable(message));
}

// Says once, after a quiet spell, that the launch is still waiting: the launch
// itself sits in the bus call meanwhile.
class WaitingNotice {
public:
    WaitingNotice(std::chrono::milliseconds quiet, const QString &message)
        : m_thread([quiet, message](const std::stop_token &stop) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              wake.wait_for(lock, stop, quiet, [] { return false; });
              if (!stop.stop_requested())
                  tell(message);
          })
    {
    }

private:
    std::jthread m_thread;
};

// What the launch could not hand over, named as the person typed it.
QString notOpened(const QStringList &files)
{
    QStringList names;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        const QUrl url(file);
        const bool fileUrl = file.startsWith("file:"_L1, Qt::CaseInsensitive) && url.isLocalFile();
        names << SingleInstance::tr("“%1”", "a file name in a message")
                     .arg(fileUrl ? url.toLocalFile() : file);
    }
    if (names.isEmpty())
        return SingleInstance::tr("No window was opened.");
    if (names.size() == 1)
        return SingleInstance::tr("%1 has not been opened.").arg(names.first());
    return SingleInstance::tr("%1 have not been opened.").arg(QLocale().createSeparatedList(names));
}

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent)
    : SingleInstance(std::move(bus), Patience{}, parent)
{
}

SingleInstance::SingleInstance(QDBusConnection bus, Patience patience, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_patience(patience)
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
        // A URL that names no local file goes as it is: the running instance
        // refuses it in its window, where the other refusals are shown too.
        const LocalFile local = localFileOf(file);
        uris << (local.path.isEmpty() ? file : QUrl::fromLocalFile(local.path).toString());
    }
    return uris;
}

SingleInstance::Role SingleInstance::start(const QStringList &files, bool newWindow)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Role::Alone;
    const QString name = QString::fromLatin1(serviceName);
    const QString path = QString::fromLatin1(objectPath);
    // The object is up before the name, so a call that follows the name finds it.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcConfaboInstance) << "cannot export" << objectPath;
        return Role::Alone;
    }
    auto unexport = qScopeGuard([&] { m_bus.unregisterObject(path); });
    const QStringList uris = fileUris(files);
    const QDeadlineTimer deadline(m_patience.total);
    const WaitingNotice notice(m_patience.quiet,
                               tr("Confabo is already running but not answering yet; waiting…"));
    // A failed claim and then no owner: the owner left in between, so claim again;
    // but a bus that keeps refusing us a free name leaves us on our own.
    for (int vanished = 0; vanished < 3;) {
        if (m_bus.registerService(name)) {
            unexport.dismiss();
            m_registered = true;
            return Role::Primary;
        }
        const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(name);
        if (!owner.isValid()) {
            ++vanished;
            continue;
        }
        // Called by its unique name, the owner we asked cannot be confused with one
        // that took the name after it.
        const QDBusMessage reply = call(owner.value(), uris, deadline);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            // The files were taken: a window asked for as well is a plain activation.
            if (newWindow && !uris.isEmpty()) {
                const QDBusMessage activated = call(owner.value(), {}, deadline);
                if (activated.type() != QDBusMessage::ReplyMessage)
                    qCWarning(lcConfaboInstance) << "no new window:" << activated.errorMessage();
            }
            return Role::HandedOff;
        }
        // Gone while we waited (or before we called): claim the name, or call its new owner.
        if (m_bus.interface()->serviceOwner(name).value() != owner.value())
            continue;
        qCWarning(lcConfaboInstance)
            << "hand-off failed:" << reply.errorName() << reply.errorMessage();
        const bool silent =
            deadline.hasExpired() || QDBusError(reply).type() == QDBusError::NoReply;
        tell((silent ? tr("Confabo is running but did not answer.")
                     : tr("Confabo is running but turned the request down (%1).")
                           .arg(reply.errorMessage())) +
             u' ' + notOpened(files));
        return Role::Unanswered;
    }
    qCWarning(lcConfaboInstance) << "the bus does not give us the free name" << name;
    return Role::Alone;
}

QDBusMessage SingleInstance::call(const QString &owner, const QStringList &uris,
                                  const QDeadlineTimer &deadline)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        owner, QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        uris.isEmpty() ? u"Activate"_s : u"Open"_s);
    if (uris.isEmpty())
        message << QVariantMap();
    else
        message << uris << QVariantMap();
    // A call the owner has not answered cannot be taken back; the owner still sees
    // it when it wakes up, so it is sent once and waited for, never sent again.
    const auto remaining = std::max<qint64>(deadline.remainingTime(), 1);
    return m_bus.call(message, QDBus::Block,
                      int(std::min<qint64>(remaining, std::numeric_limits<int>::max())));
}

void SingleInstance::queueOpen(const QStringList &uris)
{
    // Every URI reaches the app, which opens the local ones and says why the
    // others do not open.
    QStringList taken;
    for (const QString &uri : uris) {
        if (uri.isEmpty())
            continue;
        const LocalFile local = localFileOf(uri);
        taken << (local.path.isEmpty() ? uri : local.path);
    }
    if (taken.isEmpty())
        return;
    m_queue.append(taken);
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
