/*
 * Keeps the bot records in one SQLite file and turns SQLite's failures into StoreError values.
 * Database work is passed as a lambda to withConnection, which fetches the calling thread's
 * connection from StoreConnection and drops it after an error; write and rebuild go through
 * inTransaction as well. Opening a connection creates a missing file, so read, count and write
 * look for the file first, while open and rebuild make the folder and table themselves. Records
 * are keyed by SQLite's rowid, held in Bot::storeId, where 0 means not stored yet.
 */
#include "botstore.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include "storeconnection.h"
#include "uuidtext.h"

namespace {

// Guards sharedPathOverride, which one thread may set while another makes the first call to
// shared().
QMutex sharedPathMutex;
QString sharedPathOverride;

QString defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/bots.sqlite");
}

// A null QString binds as SQL NULL; the columns hold empty texts instead.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// IF NOT EXISTS lets open and rebuild run this on a file that already has the table; its rows then
// stay. No column is an INTEGER PRIMARY KEY, so the key is SQLite's own rowid and has to be
// selected by name.
const QString createTable = QStringLiteral("CREATE TABLE IF NOT EXISTS Bot ("
                                           "id TEXT NOT NULL, "
                                           "name TEXT NOT NULL DEFAULT '', "
                                           "model TEXT NOT NULL DEFAULT '', "
                                           "systemPrompt TEXT NOT NULL DEFAULT '')");

StoreError missing(const QString &path)
{
    return {StoreError::Kind::Missing, QStringLiteral("%1 has no bot table").arg(path)};
}

// The column numbers follow the SELECT list in read: 0 rowid, 1 id, 2 name, 3 model, 4
// systemPrompt. Change both together.
Bot botFromQuery(const QSqlQuery &query)
{
    Bot bot;
    bot.storeId = query.value(0).toLongLong();
    // A record whose id text is damaged still shows; it just gets a new identity.
    bot.id = UuidText::parse(query.value(1).toString()).value_or(QUuid::createUuid());
    bot.name = query.value(2).toString();
    bot.model = query.value(3).toString();
    bot.systemPrompt = query.value(4).toString();
    return bot;
}

} // namespace

BotStore::BotStore(QString databasePath) : m_path(std::move(databasePath)) {}

BotStore &BotStore::shared()
{
    // The path is read once, when the first call builds the store. setSharedPath therefore has to
    // run before that call; later it changes only the override, not the store.
    static BotStore store([] {
        QMutexLocker lock(&sharedPathMutex);
        return sharedPathOverride.isEmpty() ? defaultDatabasePath() : sharedPathOverride;
    }());
    return store;
}

void BotStore::setSharedPath(const QString &databasePath)
{
    QMutexLocker lock(&sharedPathMutex);
    sharedPathOverride = databasePath;
}

// The work reports through its return value: nullopt is success, and an error also costs the
// thread its connection.
std::optional<StoreError> BotStore::withConnection(Wait wait, const Work &work) const
{
    QSqlError openError;
    QSqlDatabase db = StoreConnection::forThread(
        m_path, wait == Wait::Briefly ? briefWaitMs : patientWaitMs, openError);
    // The entry for the path is forgotten too, so the next call opens from scratch.
    if (!db.isOpen()) {
        StoreConnection::close(m_path);
        return errorOf(openError);
    }
    std::optional<StoreError> result = work(db);
    // A failed call may leave a statement or transaction behind; a fresh
    // connection is cheap next to a lock held by mistake.
    if (result) {
        // Qt wants no handle left on a connection when it is removed, so this copy is let go
        // before close. The queries made inside the work ended with the lambda.
        db = {};
        StoreConnection::close(m_path);
    }
    return result;
}

// Maps SQLite's code to a Kind. The mask folds extended codes into their primary one: 517 & 0xff
// is 5, so that form of busy is still Busy. A code text that is no number gives 0 and ends as
// Other.
StoreError BotStore::errorOf(const QSqlError &error) const
{
    using Kind = StoreError::Kind;
    const QString detail = error.text();
    // Extended result codes carry the primary code in their low byte.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return {Kind::Busy, detail};
    case 13: // SQLITE_FULL
        return {Kind::DiskFull, detail};
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return {Kind::Damaged, detail};
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN
        // These four codes leave the cause open, so they go on to the file system checks below.
        break;
    default:
        return {Kind::Other, detail};
    }
    // SQLite says only that it could not open or write; the file system says why.
    const QFileInfo file(m_path);
    const QFileInfo folder(file.absolutePath());
    // The folder comes first, because questions about the file mean nothing without it.
    if (!folder.isDir())
        return {Kind::NoFolder, detail};
    if (file.isDir())
        return {Kind::Damaged, detail};
    // A file that does not exist is not read-only; whether it can be made depends on the folder,
    // which is checked next.
    if (file.exists() && !file.isWritable())
        return {Kind::ReadOnlyFile, detail};
    if (!folder.isWritable())
        return {Kind::ReadOnlyFolder, detail};
    return {Kind::Other, detail};
}

std::optional<QString> BotStore::open() const
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(info.absolutePath());

    // Only at start, before any window: waiting for another program's lock freezes nothing.
    std::optional<StoreError> error =
        withConnection(Wait::Patiently, [this](QSqlDatabase &db) -> std::optional<StoreError> {
            QSqlQuery query(db);
            // The count makes SQLite read the table itself, which the CREATE statement need not do
            // when the table is already there.
            if (!query.exec(createTable) || !query.exec(QStringLiteral("SELECT count(*) FROM Bot")))
                return errorOf(query.lastError());
            return std::nullopt;
        });
    if (!error)
        return std::nullopt;
    // A failure without a text of its own still needs one, because nullopt would tell the caller
    // that the store opened.
    return error->detail.isEmpty() ? QStringLiteral("cannot open %1").arg(m_path) : error->detail;
}

BotStore::Read BotStore::read(Wait wait) const
{
    Read result;
    // Opening a file that is gone would make an empty one; it is reported instead.
    if (!QFileInfo(m_path).isFile()) {
        result.error =
            QFileInfo(m_path).exists()
                ? StoreError{StoreError::Kind::Damaged, m_path + QStringLiteral(" is not a file")}
                : missing(m_path);
        return result;
    }
    result.error = withConnection(wait, [&](QSqlDatabase &db) -> std::optional<StoreError> {
        QSqlQuery query(db);
        // The rows are walked once from first to last, so the driver need not keep those already
        // passed.
        query.setForwardOnly(true);
        if (std::optional<StoreError> noTable = checkTable(query))
            return noTable;
        if (!query.exec(QStringLiteral(
                "SELECT rowid, id, name, model, systemPrompt FROM Bot ORDER BY rowid")))
            return errorOf(query.lastError());
        while (query.next())
            result.bots.append(botFromQuery(query));
        return std::nullopt;
    });
    // A caller gets either the bots or an error with an empty list, not a part of the library.
    if (result.error)
        result.bots.clear();
    return result;
}

// An empty library gives an empty list, which is not the same as nullopt, the answer for a store
// that could not be read.
std::optional<QList<Bot>> BotStore::fetchAll(Wait wait) const
{
    Read stored = read(wait);
    if (stored.error)
        return std::nullopt;
    return std::move(stored.bots);
}

// Zero means a table that was read and has no rows. A missing file, a missing table or a lock
// gives nullopt, and seedIfEmpty depends on that difference.
std::optional<qint64> BotStore::count(Wait wait) const
{
    if (!QFileInfo(m_path).isFile())
        return std::nullopt;
    qint64 result = 0;
    std::optional<StoreError> error =
        withConnection(wait, [&](QSqlDatabase &db) -> std::optional<StoreError> {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT count(*) FROM Bot")) || !query.next())
                return errorOf(query.lastError());
            result = query.value(0).toLongLong();
            return std::nullopt;
        });
    if (error)
        return std::nullopt;
    return result;
}

// Asks the schema first, because a query on a missing table fails with SQLite's general error,
// which errorOf would report as Other instead of Missing. It reuses the caller's query and
// replaces its result.
std::optional<StoreError> BotStore::checkTable(QSqlQuery &query) const
{
    if (!query.exec(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Bot'")) ||
        !query.next())
        return errorOf(query.lastError());
    if (query.value(0).toInt() == 0)
        return missing(m_path);
    return std::nullopt;
}

std::optional<StoreError> BotStore::inTransaction(Wait wait, const Work &work) const
{
    return withConnection(wait, [&](QSqlDatabase &db) -> std::optional<StoreError> {
        QSqlQuery query(db);
        // The write lock up front: a busy store is known before anything is written.
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return errorOf(query.lastError());
        std::optional<StoreError> error = work(db);
        // COMMIT can fail as well and leave the transaction open, so its error takes the same way
        // to ROLLBACK as one from the work. The rollback's own result is not looked at: the first
        // error is the one worth reporting, and withConnection then closes the connection.
        if (!error && !query.exec(QStringLiteral("COMMIT")))
            error = errorOf(query.lastError());
        if (error)
            query.exec(QStringLiteral("ROLLBACK"));
        return error;
    });
}

// Chooses by storeId: 0 inserts a new row, anything else updates the row with that rowid.
std::optional<StoreError> BotStore::insertOrUpdate(QSqlQuery &query, Bot &bot) const
{
    if (bot.storeId == 0) {
        query.prepare(
            QStringLiteral("INSERT INTO Bot (id, name, model, systemPrompt) VALUES (?, ?, ?, ?)"));
    } else {
        query.prepare(QStringLiteral("UPDATE Bot SET id = ?, name = ?, model = ?, "
                                     "systemPrompt = ? WHERE rowid = ?"));
    }
    // The values go in the order of the question marks. The first four are the same in both
    // statements; the rowid is a fifth for the UPDATE alone.
    query.addBindValue(UuidText::toText(bot.id));
    query.addBindValue(notNull(bot.name));
    query.addBindValue(notNull(bot.model));
    query.addBindValue(notNull(bot.systemPrompt));
    if (bot.storeId != 0)
        query.addBindValue(bot.storeId);
    if (!query.exec())
        return errorOf(query.lastError());
    // Has to be read before the query is prepared again for the next bot.
    if (bot.storeId == 0)
        bot.storeId = query.lastInsertId().toLongLong();
    return std::nullopt;
}

std::optional<StoreError> BotStore::write(QList<Bot> &changed, const QList<qint64> &deletedStoreIds,
                                          Wait wait) const
{
    if (!QFileInfo::exists(m_path))
        return missing(m_path);
    QList<Bot> written = changed; // the new ids count only once the commit succeeds
    std::optional<StoreError> error =
        inTransaction(wait, [&](QSqlDatabase &db) -> std::optional<StoreError> {
            QSqlQuery query(db);
            if (std::optional<StoreError> noTable = checkTable(query))
                return noTable;
            // SQLite may give a freed rowid to the next insert: with rows 1 to 7, deleting 7 and
            // adding a bot uses 7 again. A list of deleted ids that was written must therefore not
            // be sent a second time, or it could remove the new bot.
            for (qint64 storeId : deletedStoreIds) {
                query.prepare(QStringLiteral("DELETE FROM Bot WHERE rowid = ?"));
                query.addBindValue(storeId);
                if (!query.exec())
                    return errorOf(query.lastError());
            }
            for (Bot &bot : written) {
                if (std::optional<StoreError> failed = insertOrUpdate(query, bot))
                    return failed;
            }
            return std::nullopt;
        });
    // After a failure the caller's new bots still have storeId 0, so another try inserts them.
    // With the rowids of the rolled-back transaction it would update rows that do not exist.
    if (!error)
        changed = std::move(written);
    return error;
}

std::optional<StoreError> BotStore::rebuild(QList<Bot> &bots, Wait wait) const
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return StoreError{QFileInfo(info.absolutePath()).isDir() ? StoreError::Kind::ReadOnlyFolder
                                                                 : StoreError::Kind::NoFolder,
                          QStringLiteral("cannot create the folder %1").arg(info.absolutePath())};
    QList<Bot> written = bots;
    std::optional<StoreError> error =
        inTransaction(wait, [&](QSqlDatabase &db) -> std::optional<StoreError> {
            QSqlQuery query(db);
            // There is no checkTable here, since making the table is this call's task. If the
            // table exists after all, its rows stay and the bots are added to them.
            if (!query.exec(createTable))
                return errorOf(query.lastError());
            // A storeId left in place would send insertOrUpdate to its UPDATE, which finds no row
            // in a new table.
            for (Bot &bot : written) {
                bot.storeId = 0; // the records they had went with the old file
                if (std::optional<StoreError> failed = insertOrUpdate(query, bot))
                    return failed;
            }
            return std::nullopt;
        });
    if (!error)
        bots = std::move(written);
    return error;
}

void BotStore::seedIfEmpty() const
{
    // At start, before any window: it may wait for another program's lock.
    const std::optional<qint64> bots = count(Wait::Patiently);
    // A count that failed says nothing about the library being empty, so nothing is added then.
    // The table has to exist by now, which open sees to.
    if (!bots || *bots != 0)
        return;
    QList<Bot> seed{Bot::make(QStringLiteral("Minglet"), QString::fromUtf16(Bot::defaultModel),
                              QString::fromUtf16(Bot::defaultSystemPrompt))};
    save(seed, {});
}
