#pragma once

#include "bot.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

// The bot library's SQLite store. Every use opens a fresh connection of its own,
// so it is safe from any thread; records are plain values.
class BotStore {
public:
    explicit BotStore(QString databasePath);

    // The one store of the process, in the application's data folder.
    static BotStore &shared();
    // Points the shared store at another file; for tests and tools.
    static void setSharedPath(const QString &databasePath);

    const QString &path() const { return m_path; }

    // Creates the folder, the file and the schema; the error text on failure.
    std::optional<QString> open() const;

    // Every bot in store order, or nothing when the store cannot be read.
    std::optional<QList<Bot>> fetchAll() const;
    std::optional<qint64> count() const;

    // Writes a whole batch in one transaction; new bots (storeId 0) get their storeId.
    bool save(QList<Bot> &changed, const QList<qint64> &deletedStoreIds) const;

    // Adds "Minglet" when the library is empty; silent on failure.
    void seedIfEmpty() const;

private:
    bool withConnection(const std::function<bool(QSqlDatabase &)> &work) const;

    QString m_path;
};

// Every library bot as a snapshot, in localized standard name order; empty on failure.
BotSnapshots libraryBotSnapshots();
// The same read for the Bots menu: one {botId, name} map per bot.
QVariantList libraryBotMenuItems();
