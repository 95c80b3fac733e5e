/*
 * Keeps one open SQLite connection per thread and path. forThread reuses it while the path still
 * names the same file and otherwise opens a new one; close forgets it, and a thread's end drops
 * those it still has.
 */
#include "storeconnection.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadStorage>
#include <QUuid>

#include <sys/stat.h>

#include <optional>

namespace {

// Which file a path names: a file deleted and made again has another inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

struct Connection {
    QString name;
    std::optional<FileIdentity> file;
    // No real wait is -1, so a new connection gets its busy_timeout on first use.
    int busyWaitMs = -1;
};

void drop(Connection &connection)
{
    if (connection.name.isEmpty())
        return;
    // The handle is a temporary that is gone after this statement, so removeDatabase finds none
    // from here.
    QSqlDatabase::database(connection.name, false).close();
    QSqlDatabase::removeDatabase(connection.name);
    connection = {};
}

// Deleted on the thread that made it as that thread ends, as QtSql requires.
struct ThreadConnections {
    ThreadConnections() = default;
    ThreadConnections(const ThreadConnections &) = delete;
    ThreadConnections &operator=(const ThreadConnections &) = delete;
    ~ThreadConnections()
    {
        for (Connection &connection : byPath)
            drop(connection);
    }
    QHash<QString, Connection> byPath;
};

// QThreadStorage deletes the pointer it holds when the thread ends, which runs the destructor
// above.
QThreadStorage<ThreadConnections *> threadConnections;

ThreadConnections &mine()
{
    if (!threadConnections.hasLocalData())
        threadConnections.setLocalData(new ThreadConnections);
    return *threadConnections.localData();
}

} // namespace

namespace StoreConnection {

QSqlDatabase forThread(const QString &path, int busyWaitMs, QSqlError &error)
{
    // Makes an empty entry for a new path; the empty name below marks it as not open.
    Connection &connection = mine().byPath[path];
    // A connection to a deleted file would go on reading and writing that file, unseen by whoever
    // opens the path anew.
    if (!connection.name.isEmpty() && (!connection.file || connection.file != identityOf(path)))
        drop(connection);
    if (connection.name.isEmpty()) {
        connection.name = QStringLiteral("confabo-bots-") + QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection.name);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError();
            // The local handle has to go before drop removes the connection.
            db = {};
            drop(connection);
            return {};
        }
        // SQLite makes a missing file as it opens it.
        connection.file = identityOf(path);
    }
    QSqlDatabase db = QSqlDatabase::database(connection.name, false);
    if (connection.busyWaitMs != busyWaitMs) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyWaitMs))) {
            error = query.lastError();
            return {};
        }
        connection.busyWaitMs = busyWaitMs;
    }
    return db;
}

void close(const QString &path)
{
    // A thread that never opened a connection gets no storage just for closing one.
    if (!threadConnections.hasLocalData())
        return;
    auto found = mine().byPath.find(path);
    if (found != mine().byPath.end()) {
        drop(*found);
        mine().byPath.erase(found);
    }
}

} // namespace StoreConnection
