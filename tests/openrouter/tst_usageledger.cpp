/*
 * Runs a UsageLedger against real files in a temporary folder and checks what it stores, what it
 * adds up and how it reports failure. Writing can go on after record() returns, so the tests call
 * settled() before they look at totals, problems or stored rows. Rows are read back by a separate
 * program, which keeps those checks independent of the ledger's own view. Other cases reopen a
 * file, put unusable content in its place or lock it from a second connection.
 */
#include "usageledger.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The counts are fixed and appear in the same order in the row that recordsReachAnotherProcess()
// expects. An empty cost means unknown, which is not the same as 0.
ReplyUsage usage(const QString &model, std::optional<double> cost)
{
    return ReplyUsage{model, u"Groq"_qs, 1200, 34, 20, 1000, cost};
}

// The rows of the ledger as a second process reads them.
QStringList readElsewhere(const QString &path)
{
    // LEDGER_READER is a string literal set by the build. On failure the reader's error output is
    // returned as a single row, so a failed comparison shows the cause.
    QProcess reader;
    reader.start(QStringLiteral(LEDGER_READER), {path});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {
            u"(reader failed: %1)"_qs.arg(QString::fromLocal8Bit(reader.readAllStandardError()))};
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool settled(const UsageLedger &ledger)
{
    // qWaitFor keeps the event loop running while it polls, so results sent to this thread can
    // arrive. A blocking wait would hold them up.
    return QTest::qWaitFor([&ledger] { return !ledger.isBusy(); }, 30000);
}

} // namespace

// The folder is shared by all tests here, so each uses file names of its own. It is removed
// together with the test object.
class TestUsageLedger : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void recordsReachAnotherProcess()
    {
        // The folder is made on the first record.
        const QString path = m_dir.filePath(u"new/folder/usage.sqlite"_qs);
        UsageLedger ledger(path, nullptr);
        QSignalSpy totals(&ledger, &UsageLedger::totalsChanged);
        const QDateTime now = QDateTime::currentDateTime();
        ledger.record(now, usage(u"meta-llama/llama-3.3-70b"_qs, 0.0021), u"Plans “for” O'Neil"_qs);
        // An unknown cost is stored as NULL and adds nothing to the total, which stays 0.0021. The
        // title holds a quote and SQL text and must come back unchanged.
        ledger.record(now.addSecs(1), ReplyUsage{u"x/free"_qs, {}, 5, 6, 0, 0, std::nullopt},
                      u"Robert'); DROP TABLE Reply;--"_qs);
        QVERIFY(settled(ledger));
        QVERIFY(ledger.problem().isEmpty());
        QVERIFY(!totals.isEmpty());
        QCOMPARE(ledger.todayCost(), 0.0021);

        const QString at = QString::number(now.toMSecsSinceEpoch());
        const QString later = QString::number(now.toMSecsSinceEpoch() + 1000);
        // The ledger is still open here, so the rows have to be visible to others without closing
        // it first.
        QCOMPARE(readElsewhere(path),
                 QStringList(
                     {at + u"\tmeta-llama/llama-3.3-70b\tGroq\t1200\t34\t20\t1000\t0.0021"
                           u"\tPlans “for” O'Neil"_qs,
                      later + u"\tx/free\t\t5\t6\t0\t0\tNULL\tRobert'); DROP TABLE Reply;--"_qs}));
    }

    // Totals count the local day and month; another ledger over the file reads them at once.
    void totalsCountTheLocalDayAndMonth()
    {
        const QString path = m_dir.filePath(u"totals.sqlite"_qs);
        const QDate today = QDate::currentDate();
        const QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay();
        {
            UsageLedger ledger(path, nullptr);
            ledger.record(QDateTime::currentDateTime(), usage(u"a"_qs, 0.25), u"one"_qs);
            ledger.record(monthStart, usage(u"b"_qs, 1.5), u"two"_qs);
            // One millisecond before the month starts, and the next record at the first instant of
            // the month after: both lie just outside and must not be counted.
            ledger.record(monthStart.addMSecs(-1), usage(u"c"_qs, 100), u"last month"_qs);
            ledger.record(monthStart.addMonths(1), usage(u"d"_qs, 1000), u"clock ahead"_qs);
            ledger.record(QDateTime::currentDateTime(), usage(u"e"_qs, std::nullopt),
                          u"no cost"_qs);
            QVERIFY(settled(ledger));
            QVERIFY(ledger.problem().isEmpty());
        }
        // Nothing is recorded in this ledger, so its totals can only come from the file.
        UsageLedger reopened(path, nullptr);
        QVERIFY(settled(reopened));
        // 0.25 + 1.5 = 1.75. On the first of the month the 1.5 falls on today as well, hence the
        // two values expected for the day.
        QCOMPARE(reopened.monthCost(), 1.75);
        QCOMPARE(reopened.todayCost(), today.day() == 1 ? 1.75 : 0.25);
        QCOMPARE(reopened.monthText(), u"$1.75"_qs);
    }

    void aLedgerThatCannotBeWrittenSaysSoOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fileContent"); // written at the path's first part

        // Even root cannot make a folder inside a file.
        QTest::addRow("folder is a file") << u"afile/usage.sqlite"_qs << QByteArray("text");
        // The content must not be empty, since SQLite takes a file of zero length for a new
        // database.
        QTest::addRow("not a database") << u"damaged.sqlite"_qs << QByteArray(4096, 'x');
    }
    void aLedgerThatCannotBeWrittenSaysSoOnce()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, fileContent);
        // Takes the part before the first slash: "afile" for "afile/usage.sqlite", and the whole
        // name for "damaged.sqlite".
        QFile blocker(m_dir.filePath(path.section(u'/', 0, 0)));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QVERIFY(blocker.write(fileContent) == fileContent.size());
        blocker.close();

        UsageLedger ledger(m_dir.filePath(path), nullptr);
        QSignalSpy raised(&ledger, &UsageLedger::problemRaised);
        QSignalSpy totals(&ledger, &UsageLedger::totalsChanged);
        ledger.record(QDateTime::currentDateTime(), usage(u"a"_qs, 0.5), u"one"_qs);
        ledger.record(QDateTime::currentDateTime(), usage(u"a"_qs, 0.5), u"two"_qs);
        QVERIFY(settled(ledger));
        // Two records fail but the problem is raised once. No total may change, because neither
        // cost was stored.
        QCOMPARE(raised.size(), 1);
        QVERIFY2(ledger.problem().contains(m_dir.filePath(path)), qPrintable(ledger.problem()));
        QCOMPARE(raised.first().first().toString(), ledger.problem());
        QVERIFY(totals.isEmpty());
        QCOMPARE(ledger.todayCost(), 0.0);
    }

    // Another program's lock is waited out off the caller's thread, and the row still lands.
    void aLockedLedgerIsWrittenOnceFree()
    {
        const QString path = m_dir.filePath(u"locked.sqlite"_qs);
        {
            UsageLedger ledger(path, nullptr);
            ledger.record(QDateTime::currentDateTime(), usage(u"a"_qs, 0.125), u"one"_qs);
            QVERIFY(settled(ledger));
        }
        // A named connection, so that the default one is left alone.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"other"_qs);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // EXCLUSIVE takes the lock at once; a plain BEGIN would wait until the first read or
        // write.
        QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_qs));

        UsageLedger ledger(path, nullptr);
        ledger.record(QDateTime::currentDateTime(), usage(u"a"_qs, 0.125), u"two"_qs);
        // record() returned with the lock still held; a write on this thread would
        // have waited the lock out and failed before the lock could be let go.
        QVERIFY(lock.exec(u"ROLLBACK"_qs));
        QVERIFY(settled(ledger));
        QVERIFY2(ledger.problem().isEmpty(), qPrintable(ledger.problem()));
        // 0.125 from the first ledger plus 0.125 from the row that had to wait.
        QCOMPARE(ledger.todayCost(), 0.25);
        // The order matters: removeDatabase() expects that no query is active and that no
        // QSqlDatabase object still refers to the connection.
        lock.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"other"_qs);
        QCOMPARE(readElsewhere(path).size(), 2);
    }
};

// The QCoreApplication made here provides the event loop that settled() runs.
QTEST_GUILESS_MAIN(TestUsageLedger)
#include "tst_usageledger.moc"
