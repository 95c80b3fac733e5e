#include "botstore.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariantMap>

#include "uuidtext.h"

namespace {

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

bool BotStore::withConnection(const std::function<bool(QSqlDatabase &)> &work) const
{
    const QString name = QStringLiteral("confabo-bots-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open())
            ok = work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

std::optional<QString> BotStore::open() const
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(info.absolutePath());

    QString error = QStringLiteral("cannot open %1").arg(m_path);
    const bool ok = withConnection([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        const bool created = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Bot ("
                                                       "id TEXT NOT NULL, "
                                                       "name TEXT NOT NULL DEFAULT '', "
                                                       "model TEXT NOT NULL DEFAULT '', "
                                                       "systemPrompt TEXT NOT NULL DEFAULT '')")) &&
                             query.exec(QStringLiteral("SELECT count(*) FROM Bot"));
        if (!created)
            error = query.lastError().text();
        return created;
    });
    if (!ok)
        return error;
    return std::nullopt;
}

std::optional<QList<Bot>> BotStore::fetchAll() const
{
    QList<Bot> bots;
    const bool ok = withConnection([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral(
                "SELECT rowid, id, name, model, systemPrompt FROM Bot ORDER BY rowid")))
            return false;
        while (query.next())
            bots.append(botFromQuery(query));
        return true;
    });
    if (!ok)
        return std::nullopt;
    return bots;
}

std::optional<qint64> BotStore::count() const
{
    qint64 result = 0;
    const bool ok = withConnection([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT count(*) FROM Bot")) || !query.next())
            return false;
        result = query.value(0).toLongLong();
        return true;
    });
    if (!ok)
        return std::nullopt;
    return result;
}

bool BotStore::save(QList<Bot> &changed, const QList<qint64> &deletedStoreIds) const
{
    QList<qint64> newIds(changed.size(), 0);
    const bool ok = withConnection([&](QSqlDatabase &db) {
        if (!db.transaction())
            return false;
        QSqlQuery query(db);
        for (qint64 storeId : deletedStoreIds) {
            query.prepare(QStringLiteral("DELETE FROM Bot WHERE rowid = ?"));
            query.addBindValue(storeId);
            if (!query.exec()) {
                db.rollback();
                return false;
            }
        }
        for (qsizetype i = 0; i < changed.size(); ++i) {
            const Bot &bot = changed[i];
            if (bot.storeId == 0) {
                query.prepare(QStringLiteral(
                    "INSERT INTO Bot (id, name, model, systemPrompt) VALUES (?, ?, ?, ?)"));
            } else {
                query.prepare(QStringLiteral("UPDATE Bot SET id = ?, name = ?, model = ?, "
                                             "systemPrompt = ? WHERE rowid = ?"));
            }
            query.addBindValue(UuidText::toText(bot.id));
            query.addBindValue(notNull(bot.name));
            query.addBindValue(notNull(bot.model));
            query.addBindValue(notNull(bot.systemPrompt));
            if (bot.storeId != 0)
                query.addBindValue(bot.storeId);
            if (!query.exec()) {
                db.rollback();
                return false;
            }
            newIds[i] = bot.storeId != 0 ? bot.storeId : query.lastInsertId().toLongLong();
        }
        return db.commit();
    });
    if (ok) {
        for (qsizetype i = 0; i < changed.size(); ++i)
            changed[i].storeId = newIds[i];
    }
    return ok;
}

void BotStore::seedIfEmpty() const
{
    const std::optional<qint64> bots = count();
    if (!bots || *bots != 0)
        return;
    QList<Bot> seed{Bot::make(QStringLiteral("Minglet"), QString::fromUtf16(Bot::defaultModel),
                              QString::fromUtf16(Bot::defaultSystemPrompt))};
    save(seed, {});
}

static QList<Bot> libraryBotsSorted()
{
    QList<Bot> bots = BotStore::shared().fetchAll().value_or(QList<Bot>{});
    sortLocalizedStandard(bots);
    return bots;
}

QVariantList libraryBotMenuItems()
{
    QVariantList items;
    for (const Bot &bot : libraryBotsSorted()) {
        items.append(QVariantMap{{QStringLiteral("botId"), UuidText::toText(bot.id)},
                                 {QStringLiteral("name"), bot.name}});
    }
    return items;
}

BotSnapshots libraryBotSnapshots()
{
    BotSnapshots snapshots;
    const QList<Bot> bots = libraryBotsSorted();
    snapshots.reserve(bots.size());
    for (const Bot &bot : bots)
        snapshots.append(bot.snapshot());
    return snapshots;
}
