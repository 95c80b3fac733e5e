#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps one Confabo process per user. A later launch hands its files to the
// running one over a local socket that only this user can reach, then exits.
//
// Wire format, one message per connection: a compact UTF-8 JSON object
// {"files":["/abs/path",...]} ended by "\n", at most maxMessageBytes in all.
// The server answers "ok\n" when it took the files; anything else it drops.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maxMessageBytes = 1 << 20;
    static constexpr int maxPendingPeers = 8;

    // An empty path turns the hand-off off: handOff() and listen() then fail.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/confabo.socket, or a 0700 folder of ours under the temp
    // folder; empty when neither is private to this user.
    static QString defaultSocketPath();

    QString socketPath() const { return m_socketPath; }

    // Sends files (relative ones made absolute against the working folder)
    // to a running instance; true once it has acknowledged them.
    bool handOff(const QStringList &files, int timeoutMs = 2000);

    // Starts serving the socket, replacing one left behind by a dead process.
    // False when another live instance owns it or it cannot be served.
    bool listen();
    bool isListening() const;

    // How long a peer may take to send its message before it is dropped.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }

    // The files of a valid message; true when the message was well formed.
    static bool parseMessage(const QByteArray &line, QStringList *files);
    static QByteArray encodeMessage(const QStringList &absoluteFiles);

signals:
    // Empty for a plain second launch.
    void filesReceived(const QStringList &files);

private:
    void acceptPeers();
    void readPeer(QLocalSocket *peer);
    bool ownerIsAlive() const;

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_readTimeoutMs = 2000;
};
