#pragma once

#include "bot.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlError;
class QSqlQuery;

#include <functional>
#include <optional>

// Why the store could not be read or written, as a value the library turns into words.
struct StoreError {
    enum class Kind {
        Busy,           // another connection holds the lock: try again later
        Missing,        // the file or its table is gone
        ReadOnlyFolder, // the folder does not take new files
        ReadOnlyFile,   // the file cannot be written
        NoFolder,       // the folder is missing and cannot be made
        DiskFull,       // no room left on the disk
        Damaged,        // the file is not a bot library (any more)
        Other,          // anything else: the detail says what
    };
    Kind kind = Kind::Other;
    QString detail; // SQLite's or the file system's own words
};

// The bot library's SQLite store. Each thread uses a connection of its own, kept
// open while the thread runs, so it is safe from any thread; records are plain values.
class BotStore {
public:
    // How long a call waits for another connection's lock: briefly on the UI
    // thread, which must never miss a frame; patiently where no frame is drawn.
    enum class Wait { Briefly, Patiently };
    static constexpr int briefWaitMs = 30;
    static constexpr int patientWaitMs = 5000;

    struct Read {
        QList<Bot> bots;
        std::optional<StoreError> error;
    };

    explicit BotStore(QString databasePath);

    // The one store of the process, in the application's data folder.
    static BotStore &shared();
    // Points the shared store at another file; for tests and tools.
    static void setSharedPath(const QString &databasePath);

    const QString &path() const { return m_path; }

    // Creates the folder, the file and the schema, waiting patiently; the error text on failure.
    std::optional<QString> open() const;

    // Every bot in store order; a missing file is reported, never created.
    Read read(Wait wait = Wait::Briefly) const;
    // The same, or nothing when the store cannot be read.
    std::optional<QList<Bot>> fetchAll(Wait wait = Wait::Briefly) const;
    std::optional<qint64> count(Wait wait = Wait::Briefly) const;

    // Writes a whole batch in one transaction; new bots (storeId 0) get their
    // storeId. A store that lost its file or table is left alone and reported as Missing.
    std::optional<StoreError> write(QList<Bot> &changed, const QList<qint64> &deletedStoreIds,
                                    Wait wait = Wait::Briefly) const;
    // Makes the folder, file and schema again and adds these bots as new records.
    std::optional<StoreError> rebuild(QList<Bot> &bots, Wait wait = Wait::Briefly) const;
    // write(), waiting patiently; true when it was written.
    bool save(QList<Bot> &changed, const QList<qint64> &deletedStoreIds) const
    {
        return !write(changed, deletedStoreIds, Wait::Patiently);
    }

    // Adds "Minglet" when the library is empty; silent on failure.
    void seedIfEmpty() const;

private:
    using Work = std::function<std::optional<StoreError>(QSqlDatabase &)>;
    std::optional<StoreError> withConnection(Wait wait, const Work &work) const;
    // The work between BEGIN IMMEDIATE and COMMIT; rolled back when it fails.
    std::optional<StoreError> inTransaction(Wait wait, const Work &work) const;
    std::optional<StoreError> checkTable(QSqlQuery &query) const;
    std::optional<StoreError> insertOrUpdate(QSqlQuery &query, Bot &bot) const;
    StoreError errorOf(const QSqlError &error) const;

    QString m_path;
};

// Every library bot as a snapshot, in localized standard name order; empty on failure.
// On the UI thread, the library held in memory answers when the store cannot.
BotSnapshots libraryBotSnapshots();
// The same read for the Bots menu: one {botId, name} map per bot.
QVariantList libraryBotMenuItems();
