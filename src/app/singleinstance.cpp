#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxPathLength = 4096;
constexpr QByteArrayView acknowledgement = "ok\n";

// A real folder (not a link) of this user that nobody else may enter.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

void drop(QLocalSocket *peer)
{
    peer->disconnect();
    peer->abort();
    peer->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime) + "/confabo.socket"_L1;

    // Made with mkdir(0700) in one step, so nobody can slip a folder in between;
    // one that already exists is used only when it is ours and closed.
    const QString own = QDir::tempPath() + "/confabo-"_L1 + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isPrivateFolder(encoded))
        return {};
    return own + "/confabo.socket"_L1;
}

QByteArray SingleInstance::encodeMessage(const QStringList &absoluteFiles)
{
    const QJsonObject message{{u"files"_s, QJsonArray::fromStringList(absoluteFiles)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

bool SingleInstance::parseMessage(const QByteArray &line, QStringList *files)
{
    if (line.size() > maxMessageBytes)
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    if (object.size() != 1 || !object.value("files"_L1).isArray())
        return false;

    QStringList result;
    for (const QJsonValue &value : object.value("files"_L1).toArray()) {
        if (!value.isString())
            return false;
        const QString path = value.toString();
        // Only plain absolute file paths: QDir also calls ":/..." absolute, and
        // that would reach the application's own resources.
        if (!path.startsWith(u'/') || path.size() > maxPathLength || path.contains(QChar(0)))
            return false;
        result << QDir::cleanPath(path);
    }
    *files = result;
    return true;
}

bool SingleInstance::handOff(const QStringList &files, int timeoutMs)
{
    if (m_socketPath.isEmpty())
        return false;
    QStringList absolute;
    for (const QString &file : files) {
        if (!file.isEmpty())
            absolute << QDir::cleanPath(QDir::current().absoluteFilePath(file));
    }
    const QByteArray message = encodeMessage(absolute);
    if (message.size() > maxMessageBytes)
        return false;

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    QByteArray reply;
    while (reply.size() < acknowledgement.size() &&
           socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.read(acknowledgement.size() - reply.size());
    return reply == acknowledgement;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::ownerIsAlive() const
{
    // A crashed process leaves its socket file behind; nobody accepts on it.
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    return probe.waitForConnected(1000);
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (m_socketPath.isEmpty())
        return false;

    // Two launches at once must not both find the socket dead and replace each other's.
    QLockFile lock(m_socketPath + ".lock"_L1);
    if (!lock.tryLock(2000) || ownerIsAlive())
        return false;
    QLocalServer::removeServer(m_socketPath);

    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(maxPendingPeers);
    if (!server->listen(m_socketPath)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptPeers);
    m_server = server;
    return true;
}

void SingleInstance::acceptPeers()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        const auto open = m_server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly);
        if (open.size() > maxPendingPeers) {
            drop(peer);
            continue;
        }
        peer->setReadBufferSize(maxMessageBytes + 1);
        auto *timer = new QTimer(peer);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, peer, [peer] { drop(peer); });
        timer->start(m_readTimeoutMs);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readPeer(peer); });
        connect(peer, &QLocalSocket::disconnected, peer, [peer] { drop(peer); });
        readPeer(peer);
    }
}

void SingleInstance::readPeer(QLocalSocket *peer)
{
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > maxMessageBytes)
            drop(peer);
        return;
    }
    QByteArray line = peer->readAll();
    QStringList files;
    // Exactly one line: nothing may follow the message.
    if (line.indexOf('\n') != line.size() - 1) {
        drop(peer);
        return;
    }
    line.chop(1);
    if (!parseMessage(line, &files)) {
        drop(peer);
        return;
    }
    peer->disconnect();
    // The answer gets a fresh allowance before the peer is cut off.
    if (auto *timer = peer->findChild<QTimer *>())
        timer->start(m_readTimeoutMs);
    peer->write(acknowledgement.data(), acknowledgement.size());
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    peer->disconnectFromServer();
    emit filesReceived(files);
}
