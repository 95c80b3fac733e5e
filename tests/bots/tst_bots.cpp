/*
 * Runs the bot store, the list model over it and the library lookup functions against real SQLite
 * files in a temporary directory. Tests typically open a store at a fresh path, fill it through
 * addBots, act on it directly or through a BotLibraryModel, then read the store back to see what
 * reached the disk. OtherConnection plays a second program that locks the file or drops its table.
 * The shared store and the library instance belong to the whole process, so two tests depend on
 * running in the order they are declared.
 */
#include "botlibrarymodel.h"
#include "botlookup.h"
#include "botstore.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

using BotLookup::names;

// Keeps the model's own row order, so comparing the result checks the sorting as well as the
// contents.
QStringList modelNames(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data(BotLibraryModel::NameRole).toString());
    return result;
}

// A failed read becomes an empty list, so a polling check can call this again until the store
// answers. Sorting makes the comparison independent of the order in which the store returns its
// rows.
QStringList sortedNames(const std::optional<QList<Bot>> &bots)
{
    QStringList result = names(bots.value_or(QList<Bot>{}));
    result.sort();
    return result;
}

// A connection of its own to the store's file, as another process would have.
class OtherConnection {
public:
    explicit OtherConnection(const QString &path)
    {
        // Connection names are shared by the whole process, hence the random part in m_name: two
        // holders, or a holder and a store, never take over each other's connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherConnection()
    {
        // The handle here is a temporary that is gone by the end of the statement. removeDatabase
        // needs that, since Qt warns and leaves queries unusable if a handle still refers to the
        // connection.
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would carry the same m_name, and the first of the two to be destroyed would remove
    // the connection under the other.
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;
    bool exec(const QString &statement) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        return query.exec(statement);
    }

private:
    QString m_name = u"other-"_qs + QUuid::createUuid().toString();
};

} // namespace

// Qt Test runs the private slots in declaration order on one object, so the directory and the
// counter outlive each test. The helpers stay outside the slots section, or they would be run as
// tests.
class TestBots : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;
    // Only names a file and creates nothing. The counter goes up first, so the paths are
    // bots-1.sqlite, bots-2.sqlite and so on, and no test sees another's data by accident.
    QString freshPath()
    {
        return m_dir.filePath(QStringLiteral("bots-%1.sqlite").arg(++m_counter));
    }

    // open() returns an error text, or nothing on success. A failure is only logged here, and the
    // caller's own checks then fail on the store it gets back.
    BotStore openStore(const QString &path)
    {
        BotStore store(path);
        const std::optional<QString> error = store.open();
        if (error)
            qWarning() << *error;
        return store;
    }

    void addBots(const BotStore &store, const QStringList &botNames)
    {
        QList<Bot> bots;
        for (const QString &name : botNames)
            bots.append(Bot::make(name, u"m"_qs, QString()));
        // A failing QVERIFY returns from this helper only; the calling test is marked failed but
        // goes on.
        QVERIFY(store.save(bots, {}));
    }

private slots:
    void seedsOnlyAnEmptyLibrary()
    {
        const BotStore store = openStore(freshPath());
        store.seedIfEmpty();
        const QList<Bot> first = store.fetchAll().value();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].name, u"Minglet"_qs);
        QCOMPARE(first[0].model, u"meta-llama/llama-3.3-70b-instruct"_qs);
        QCOMPARE(first[0].systemPrompt, u"You are a helpful assistant."_qs);

        store.seedIfEmpty(); // the next launch
        QCOMPARE(store.count(), std::optional<qint64>(1));

        QList<Bot> none;
        // The second argument lists the stored records to delete, so this empties the library
        // without adding a bot.
        QVERIFY(store.save(none, {first[0].storeId}));
        QCOMPARE(store.count(), std::optional<qint64>(0));
        store.seedIfEmpty();
        const QList<Bot> again = store.fetchAll().value();
        QCOMPARE(again.size(), 1);
        // Seeding again makes a new bot with an id of its own; the deleted one does not come back.
        QVERIFY(again[0].id != first[0].id);
    }

    void openFailsWhereNoStoreCanBe()
    {
        QVERIFY(BotStore(u"/proc/confabo/bots.sqlite"_qs).open().has_value());
        QTemporaryDir dir;
        QVERIFY(BotStore(dir.path()).open().has_value()); // a folder is not a database
    }

    void snapshotsSortInLocalizedStandardOrder()
    {
        // Must come before the first call to shared(), because the shared store is created once
        // and keeps the path it finds then.
        BotStore::setSharedPath(freshPath());
        QVERIFY(!BotStore::shared().open());
        QVERIFY(libraryBotSnapshots().isEmpty());
        addBots(BotStore::shared(), {u"beta"_qs, u"Bot 10"_qs, u"Alpha"_qs, u"Bot 2"_qs});
        // Case is ignored and digits compare as numbers: "beta" falls between "Alpha" and "Bot 2",
        // and 2 comes before 10.
        QCOMPARE(names(libraryBotSnapshots()),
                 (QStringList{u"Alpha"_qs, u"beta"_qs, u"Bot 2"_qs, u"Bot 10"_qs}));

        // Safe from any thread: each call opens a connection of its own.
        QStringList fromThread;
        QThread *thread =
            QThread::create([&fromThread] { fromThread = names(libraryBotSnapshots()); });
        thread->start();
        // The lambda writes to a local by reference, so the thread has to be finished before
        // fromThread is read and before the thread object is deleted.
        QVERIFY(thread->wait(10000));
        delete thread;
        QCOMPARE(fromThread.size(), 4);
    }

    void unreadableStoreGivesNoBots()
    {
        QTemporaryDir dir;
        // A read that fails gives no value at all, which callers can tell apart from an empty
        // library.
        QVERIFY(!BotStore(dir.path()).fetchAll().has_value());
    }

    void snapshotIsAnIndependentCopy()
    {
        Bot bot = Bot::make(u"A"_qs, u"m/x"_qs, u"p"_qs);
        const BotSnapshot snapshot = bot.snapshot();
        QCOMPARE(snapshot, (BotSnapshot{bot.id, u"A"_qs, u"m/x"_qs, u"p"_qs}));
        bot.name = u"B"_qs;
        QCOMPARE(snapshot.name, u"A"_qs);
        // Equal texts do not make equal bots: each call to make() gives a new id.
        QVERIFY(Bot::make(u"A"_qs, u"m"_qs, u"p"_qs).id != Bot::make(u"A"_qs, u"m"_qs, u"p"_qs).id);
    }

    void textsAreStoredLiterally()
    {
        const BotStore store = openStore(freshPath());
        // The names hold SQL and placeholder syntax, which would break or change a statement that
        // had them pasted into its text.
        addBots(store, {u"x'); DROP TABLE Bot; --"_qs, u"\"quoted\" ?1 :name"_qs});
        QCOMPARE(names(store.fetchAll().value()),
                 (QStringList{u"x'); DROP TABLE Bot; --"_qs, u"\"quoted\" ?1 :name"_qs}));
    }

    void modelSortsByCodePointsAndFollowsEdits()
    {
        const BotStore store = openStore(freshPath());
        addBots(store, {u"beta"_qs, u"Bot 10"_qs, u"Alpha"_qs, u"Bot 2"_qs, u"\U0001F600 emoji"_qs,
                        u"\uFF21 wide"_qs});
        BotLibraryModel model(store);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Plain code point order, unlike the snapshots: capitals precede "beta", and "Bot 10"
        // precedes "Bot 2" because '1' is below '2'. The last two tell code points from UTF-16
        // units: U+FF21 is below U+1F600, yet the emoji's first unit, D83D, is below FF21.
        QCOMPARE(modelNames(model), (QStringList{u"Alpha"_qs, u"Bot 10"_qs, u"Bot 2"_qs, u"beta"_qs,
                                                 u"\uFF21 wide"_qs, u"\U0001F600 emoji"_qs}));

        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QVERIFY(model.setData(model.index(0), u"zeta"_qs, BotLibraryModel::NameRole));
        // Renaming "Alpha" takes it from row 0 to row 3, behind "Bot 10", "Bot 2" and "beta". It
        // has to be one move, not a removal and an insertion or a reset, so that views can follow
        // the row.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(modelNames(model).at(3), u"zeta"_qs);
        QVERIFY(model.setModel(3, u"new/model"_qs));
        // The id cannot be changed through the model, even to a well-formed one.
        QVERIFY(!model.setData(model.index(3), u"5E0E8A4C-3F0B-4D8A-9C1E-2B7A6F4D9E10"_qs,
                               BotLibraryModel::BotIdRole));

        // addBot returns the row where the bot landed after sorting, here 2, between "Bot 2" and
        // "beta".
        const int row = model.addBot(u"Bot 3"_qs, u"m3"_qs, u"p3"_qs);
        QCOMPARE(modelNames(model).at(row), u"Bot 3"_qs);
        model.removeRow(0); // "Bot 10"
        QCOMPARE(model.count(), 6);

        // Nothing reaches the store until the autosave runs, then all of it does.
        QCOMPARE(store.count(), std::optional<qint64>(6));
        // The wait runs the event loop, which lets the delayed save happen without a call to
        // saveNow().
        QTRY_VERIFY_WITH_TIMEOUT(!model.hasUnsavedChanges(), 5000);
        const QList<Bot> saved = store.fetchAll().value();
        QStringList savedNames = names(saved);
        savedNames.sort();
        QStringList expected{
            u"Bot 2"_qs,      u"Bot 3"_qs, u"beta"_qs, u"zeta"_qs, u"\U0001F600 emoji"_qs,
            u"\uFF21 wide"_qs};
        // Both lists go through the same sort, so the order in which the names are written above
        // does not matter.
        expected.sort();
        QCOMPARE(savedNames, expected);
        // Dereferencing the result relies on the comparison above, which ends the test if "zeta"
        // is absent.
        const Bot zeta = *std::find_if(saved.begin(), saved.end(),
                                       [](const Bot &b) { return b.name == u"zeta"_qs; });
        QCOMPARE(zeta.model, u"new/model"_qs);

        // A second save of a new bot updates it instead of adding another.
        const Bot bot3 = *std::find_if(saved.begin(), saved.end(),
                                       [](const Bot &b) { return b.name == u"Bot 3"_qs; });
        // Finds the row by id, since edits shift row numbers.
        QVERIFY(model.setSystemPrompt(model.rowOfId(UuidTextOf(bot3.id)), u"changed"_qs));
        QVERIFY(model.saveNow());
        QCOMPARE(store.count(), std::optional<qint64>(6));
    }

    void pendingEditsAreWrittenOnDestruction()
    {
        const BotStore store = openStore(freshPath());
        {
            // The inner block destroys the model before the store is read, so its destructor has
            // to write the new bot.
            BotLibraryModel model(store);
            model.addBot(u"Kept"_qs, u"m"_qs, QString());
        }
        QCOMPARE(names(store.fetchAll().value()), QStringList{u"Kept"_qs});
    }

    // The file goes, or its table does, while the app runs: the library's bots are
    // written back, on the next edit or as soon as the loss is seen.
    void lostStoreIsWrittenBack_data()
    {
        QTest::addColumn<bool>("dropTable");
        QTest::addColumn<bool>("edit");
        QTest::addRow("file deleted, then an edit") << false << true;
        QTest::addRow("table dropped, then an edit") << true << true;
        QTest::addRow("file deleted") << false << false;
        QTest::addRow("table dropped") << true << false;
    }
    void lostStoreIsWrittenBack()
    {
        QFETCH(bool, dropTable);
        QFETCH(bool, edit);
        const QString path = freshPath();
        const BotStore store = openStore(path);
        addBots(store, {u"Alpha"_qs, u"Beta"_qs});
        // Loads both bots before the loss, so the model holds the only copy afterwards.
        BotLibraryModel model(store);
        QCOMPARE(model.count(), 2);

        if (dropTable)
            QVERIFY(OtherConnection(path).exec(u"DROP TABLE Bot"_qs));
        else
            QVERIFY(QFile::remove(path));
        QStringList expected{u"Alpha"_qs, u"Beta"_qs};
        // Without an edit nothing asks for a save, and the model has to notice the loss by itself
        // during the wait below.
        if (edit) {
            model.addBot(u"Gamma"_qs, u"m"_qs, QString());
            expected.append(u"Gamma"_qs);
            QVERIFY(model.saveNow());
        }
        QTRY_COMPARE(sortedNames(store.fetchAll()), expected);
        QVERIFY(!model.hasUnsavedChanges());

        // Written back as records of their own: a later edit updates, never adds.
        QVERIFY(model.setName(0, u"Aleph"_qs));
        QVERIFY(model.saveNow());
        // "Aleph" still sorts before "Beta", so the expected list stays in order. A record added
        // instead of updated would show up as a leftover "Alpha".
        expected.replace(0, u"Aleph"_qs);
        QCOMPARE(sortedNames(store.fetchAll()), expected);
    }

    // Another process holds the write lock: the save gives up at once, the edit
    // stays in memory, and it is written by itself once the lock is gone.
    void busyStoreKeepsTheEditUntilItIsFree()
    {
        const QString path = freshPath();
        const BotStore store = openStore(path);
        addBots(store, {u"Alpha"_qs});
        BotLibraryModel model(store);
        // Held by pointer so the connection can be closed in the middle of the test.
        auto holder = std::make_unique<OtherConnection>(path);
        // An exclusive transaction shuts out readers as well as writers, which is why read() below
        // is busy too.
        QVERIFY(holder->exec(u"BEGIN EXCLUSIVE"_qs));

        // The store says "busy" instead of waiting for the lock.
        QList<Bot> one{Bot::make(u"Other"_qs, u"m"_qs, QString())};
        // With no error, value_or supplies a default StoreError, so the comparison never touches
        // an empty optional.
        QCOMPARE(store.write(one, {}).value_or(StoreError{}).kind, StoreError::Kind::Busy);
        QCOMPARE(store.read().error.value_or(StoreError{}).kind, StoreError::Kind::Busy);

        QVERIFY(model.setName(0, u"Renamed"_qs));
        QVERIFY(!model.saveNow());
        QVERIFY(model.hasUnsavedChanges());
        QCOMPARE(model.saveFailure().value_or(StoreError{}).kind, StoreError::Kind::Busy);
        QCOMPARE(model.index(0).data(BotLibraryModel::NameRole).toString(), u"Renamed"_qs);
        // A moment's wait is not told; a lasting one is.
        QCOMPARE(model.saveProblem(), QString());
        // With these timings the next failed save produces a message, where the one before it gave
        // an empty text.
        model.setRetryTiming(50ms, 0ms);
        QVERIFY(!model.saveNow());
        QVERIFY2(model.saveProblem().contains(u"another program is using it"_qs),
                 qPrintable(model.saveProblem()));

        QVERIFY(holder->exec(u"ROLLBACK"_qs));
        holder.reset();
        // No saveNow() here: the model's own retry has to write the edit, and success also clears
        // the failure and its message.
        QTRY_VERIFY(!model.hasUnsavedChanges());
        QCOMPARE(names(store.fetchAll().value()), QStringList{u"Renamed"_qs});
        QCOMPARE(model.saveProblem(), QString());
        QVERIFY(!model.saveFailure());
    }

    // Each thread keeps one connection to a store while it runs and closes it as it ends.
    void eachThreadKeepsOneConnection()
    {
        const BotStore store = openStore(freshPath());
        addBots(store, {u"Alpha"_qs});
        // Taken after this thread has used the store, so its connection is already counted. The
        // list covers the whole process, so only differences from this number mean anything.
        const qsizetype open = QSqlDatabase::connectionNames().size();
        QVERIFY(store.fetchAll());
        QVERIFY(store.count());
        QCOMPARE(QSqlDatabase::connectionNames().size(), open);

        qsizetype whileRunning = 0;
        QThread *thread = QThread::create([&] {
            // A failed check leaves the lambda early with whileRunning still 0, and the comparison
            // after the wait then fails.
            QVERIFY(store.fetchAll());
            QVERIFY(store.count());
            // Has to be counted inside the thread, as the connection goes when the thread ends.
            // Two reads add one connection, not two.
            whileRunning = QSqlDatabase::connectionNames().size();
        });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QCOMPARE(whileRunning, open + 1);
        QCOMPARE(QSqlDatabase::connectionNames().size(), open);
    }

    // Another program saved a new file over the store: the kept connection does
    // not go on reading (or writing) the old one.
    void replacedStoreFileIsReadAnew()
    {
        const QString path = freshPath();
        const BotStore store = openStore(path);
        addBots(store, {u"Alpha"_qs});
        // Makes sure a connection to the old file is in use before the file is swapped.
        QCOMPARE(names(store.fetchAll().value()), QStringList{u"Alpha"_qs});
        const QString other = freshPath();
        addBots(openStore(other), {u"Beta"_qs});
        // std::rename replaces an existing target on POSIX systems, where QFile::rename would
        // refuse. The open connection still refers to the old file while the path now leads to the
        // new one.
        QCOMPARE(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
            0);
        QCOMPARE(names(store.fetchAll().value()), QStringList{u"Beta"_qs});
        QList<Bot> gamma{Bot::make(u"Gamma"_qs, u"m"_qs, QString())};
        QVERIFY(store.save(gamma, {}));
        // A write that went to the old file would leave only "Beta" at this path.
        QCOMPARE(sortedNames(BotStore(path).fetchAll()), (QStringList{u"Beta"_qs, u"Gamma"_qs}));
    }

    // A read never makes the file it looks for; it says the store is missing.
    void readingAMissingStoreCreatesNothing()
    {
        const QString path = freshPath();
        // open() is deliberately not called, so nothing has created the file yet.
        const BotStore store(path);
        QCOMPARE(store.read().error.value_or(StoreError{}).kind, StoreError::Kind::Missing);
        QVERIFY(!store.count());
        QVERIFY(!QFile::exists(path));
        QList<Bot> one{Bot::make(u"A"_qs, u"m"_qs, QString())};
        QCOMPARE(store.write(one, {}).value_or(StoreError{}).kind, StoreError::Kind::Missing);
        QVERIFY(!QFile::exists(path));
        // rebuild() does create the file and fills it with the given bots; a result without a
        // value means success.
        QVERIFY(!store.rebuild(one));
        QCOMPARE(names(store.fetchAll().value()), QStringList{u"A"_qs});
    }

    // New documents and the Bots menu take the library held in memory when the
    // store cannot answer at once, and its edits not yet saved. Last: it makes
    // the process's shared library.
    void libraryReadsFallBackToTheLibraryInMemory()
    {
        // The shared store is made once, at the path of the first test that used it.
        const QString path = BotStore::shared().path();
        QVERIFY(!BotStore::shared().open());
        BotLibraryModel *library = BotLibraryModel::instance();
        QCOMPARE(BotLibraryModel::existingInstance(), library);
        // Counts the bots that snapshotsSortInLocalizedStandardOrder left in the shared store, so
        // that test must have run first.
        const qsizetype stored = libraryBotSnapshots().size();
        QVERIFY(stored > 0);
        QVERIFY(!names(libraryBotSnapshots()).contains(u"Unsaved"_qs));

        library->addBot(u"Unsaved"_qs, u"m"_qs, QString());
        // The store does not have the new bot yet, so the extra one comes from the library's
        // unsaved edits.
        QCOMPARE(libraryBotSnapshots().size(), stored + 1);
        QVERIFY(names(libraryBotSnapshots()).contains(u"Unsaved"_qs));
        QVERIFY(library->saveNow());

        OtherConnection holder(path);
        QVERIFY(holder.exec(u"BEGIN EXCLUSIVE"_qs));
        // Proves the store cannot be read now, so the answers below must come from memory.
        QVERIFY(BotStore::shared().read().error);
        QCOMPARE(libraryBotSnapshots().size(), stored + 1);
        QVERIFY(names(libraryBotSnapshots()).contains(u"Unsaved"_qs));
        QCOMPARE(libraryBotMenuItems().size(), stored + 1);
        QVERIFY(holder.exec(u"ROLLBACK"_qs));
    }

private:
    // Gives the id as upper-case text without braces, the form passed to rowOfId.
    static QString UuidTextOf(const QUuid &id)
    {
        return id.toString(QUuid::WithoutBraces).toUpper();
    }
};

// Needs no display, yet still creates an application object, which the timers and event loop waits
// in these tests rely on.
QTEST_GUILESS_MAIN(TestBots)
#include "tst_bots.moc"
