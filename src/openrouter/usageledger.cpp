/*
 * Stores what each reply cost in an SQLite table and reports the totals of the current local day
 * and month. record() and refresh() put their database work in a closure, which run() hands to a
 * one-thread pool. The closure opens its own connection and returns an Outcome instead of touching
 * the object; a queued call then carries that to settle() on the object's thread, where totals,
 * problem text and signals are handled. m_pending rises in run() and falls in settle(), so it
 * spans both the work and its delivery.
 */
#include "usageledger.h"
#include "costtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

Q_LOGGING_CATEGORY(lcConfaboLedger, "confabo.ledger")

namespace {

// Returns a reference so that instance() and resetInstance() can replace the pointer. QPointer
// turns null when the application object deletes the ledger, so no dangling pointer is handed out
// afterwards.
QPointer<UsageLedger> &sharedSlot()
{
    static QPointer<UsageLedger> shared;
    return shared;
}

const QString createTable = QStringLiteral("CREATE TABLE IF NOT EXISTS Reply ("
                                           "at INTEGER NOT NULL, " // ms since the epoch, UTC
                                           "model TEXT NOT NULL, "
                                           "provider TEXT NOT NULL, "
                                           "promptTokens INTEGER NOT NULL, "
                                           "completionTokens INTEGER NOT NULL, "
                                           "reasoningTokens INTEGER NOT NULL, "
                                           "cachedTokens INTEGER NOT NULL, "
                                           "cost REAL, " // NULL when the answer gave none
                                           "conversation TEXT NOT NULL)");

// A null QString is bound as SQL NULL, which the NOT NULL columns refuse; an empty one is
// accepted.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Must not return empty text, because callers read an empty error as success.
QString sqlProblem(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown SQLite error") : text;
}

// A connection of this task's own, gone when the task ends.
class Connection {
public:
    // Qt registers connections process-wide by name, and adding a name twice replaces the first,
    // hence a new UUID for each task.
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("confabo-ledger-") + QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Takes effect only when set before open(): SQLite then retries a locked file for up to
        // 5000 ms before giving up.
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(UsageLedger::lockWaitMs));
        if (!db.open())
            m_error = sqlProblem(db.lastError());
    }
    // Qt expects no query to be using the connection by now, so a QSqlQuery must be declared after
    // its Connection and thus destroyed before it.
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString &error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

struct Totals {
    double today = 0;
    double month = 0;
};

// Local days and months, as the person counts them.
std::optional<QString> readTotals(const QSqlDatabase &db, Totals &totals)
{
    // Both ranges include their start and exclude their end. On 15 March the day runs from 15
    // March 00:00 up to 16 March 00:00, the month from 1 March up to 1 April.
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    QSqlQuery query(db);
    // SUM skips NULL, so replies without a cost add nothing, and COALESCE turns a sum over no
    // values into 0. With 0.02 and NULL today and 0.05 earlier this month, the result is 0.02 and
    // 0.07.
    query.prepare(QStringLiteral("SELECT "
                                 "COALESCE(SUM(CASE WHEN at >= :dayStart AND at < :dayEnd "
                                 "THEN cost END), 0), "
                                 "COALESCE(SUM(cost), 0) "
                                 "FROM Reply WHERE at >= :monthStart AND at < :monthEnd"));
    query.bindValue(QStringLiteral(":dayStart"), today.startOfDay().toMSecsSinceEpoch());
    // Asks for the next day's start instead of adding 24 hours, since a day on which the clocks
    // change is shorter or longer.
    query.bindValue(QStringLiteral(":dayEnd"), today.addDays(1).startOfDay().toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":monthStart"), monthStart.startOfDay().toMSecsSinceEpoch());
    query.bindValue(QStringLiteral(":monthEnd"),
                    monthStart.addMonths(1).startOfDay().toMSecsSinceEpoch());
    // An aggregate without GROUP BY gives one row even for an empty table, so a missing row means
    // failure.
    if (!query.exec() || !query.next())
        return sqlProblem(query.lastError());
    totals.today = query.value(0).toDouble();
    totals.month = query.value(1).toDouble();
    return std::nullopt;
}

// Held by value, because the closure runs after the arguments of record() may be gone.
struct Record {
    qint64 at;
    ReplyUsage usage;
    QString conversation;
};

std::optional<QString> insert(const QSqlDatabase &db, const Record &record)
{
    QSqlQuery query(db);
    if (!query.exec(createTable))
        return sqlProblem(query.lastError());
    query.prepare(QStringLiteral(
        "INSERT INTO Reply (at, model, provider, promptTokens, completionTokens, "
        "reasoningTokens, cachedTokens, cost, conversation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const ReplyUsage &usage = record.usage;
    // The placeholders are positional: this order must match the column list above.
    query.addBindValue(record.at);
    query.addBindValue(notNull(usage.model));
    query.addBindValue(notNull(usage.provider));
    query.addBindValue(usage.promptTokens);
    query.addBindValue(usage.completionTokens);
    query.addBindValue(usage.reasoningTokens);
    query.addBindValue(usage.cachedTokens);
    // A typed null keeps an unknown cost apart from a reply that cost 0.
    query.addBindValue(usage.cost ? QVariant(*usage.cost)
                                  : QVariant(QMetaType::fromType<double>()));
    query.addBindValue(notNull(record.conversation));
    if (!query.exec())
        return sqlProblem(query.lastError());
    return std::nullopt;
}

} // namespace

UsageLedger::UsageLedger(QString databasePath, QObject *parent)
    : QObject(parent), m_path(std::move(databasePath))
{
    // One thread also means that a refresh() queued after a record() reads the table with that row
    // in it.
    m_writer.setMaxThreadCount(1);
    refresh();
}

UsageLedger::~UsageLedger()
{
    // Records still queued are written before the ledger goes.
    m_writer.waitForDone();
}

QString UsageLedger::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/usage.sqlite");
}

UsageLedger *UsageLedger::instance()
{
    QPointer<UsageLedger> &shared = sharedSlot();
    // Owned by the application object, so records still queued at exit are written.
    if (!shared)
        shared = new UsageLedger(defaultPath(), QCoreApplication::instance());
    return shared;
}

UsageLedger *UsageLedger::create(QQmlEngine *, QJSEngine *)
{
    UsageLedger *shared = instance();
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

void UsageLedger::resetInstance(const QString &databasePath)
{
    // The destructor first waits for queued writes to the old file. Pointers to the old ledger
    // kept elsewhere dangle from here on.
    delete sharedSlot().data();
    sharedSlot() = new UsageLedger(databasePath, QCoreApplication::instance());
}

QString UsageLedger::todayText() const
{
    return formatCost(m_today);
}

QString UsageLedger::monthText() const
{
    return formatCost(m_month);
}

void UsageLedger::record(const QDateTime &when, const ReplyUsage &usage,
                         const QString &conversationName)
{
    run([record = Record{when.toMSecsSinceEpoch(), usage, conversationName}](
            const QString &path) -> Outcome {
        const QString folder = QFileInfo(path).absolutePath();
        // SQLite creates a missing file but not its folder; mkpath() also succeeds when the folder
        // exists.
        if (!QDir().mkpath(folder))
            return {{}, {}, tr("the folder %1 cannot be made").arg(folder)};
        const Connection connection(path);
        if (!connection.error().isEmpty())
            return {{}, {}, connection.error()};
        if (std::optional<QString> error = insert(connection.db(), record))
            return {{}, {}, *error};
        Totals totals;
        // A failure here comes after the row has been stored; the empty totals make settle() keep
        // the previous figures.
        if (std::optional<QString> error = readTotals(connection.db(), totals))
            return {{}, {}, *error};
        return {totals.today, totals.month, {}};
    });
}

void UsageLedger::refresh()
{
    run([](const QString &path) -> Outcome {
        // Nothing recorded yet: reading makes no file.
        if (!QFileInfo::exists(path))
            return {0.0, 0.0, {}};
        const Connection connection(path);
        if (!connection.error().isEmpty())
            return {{}, {}, connection.error()};
        QSqlQuery query(connection.db());
        // An existing file may still lack the table, and the SELECT would then fail.
        if (!query.exec(createTable))
            return {{}, {}, sqlProblem(query.lastError())};
        Totals totals;
        if (std::optional<QString> error = readTotals(connection.db(), totals))
            return {{}, {}, *error};
        return {totals.today, totals.month, {}};
    });
}

void UsageLedger::run(Work work)
{
    // Only the step from 0 to 1 signals; a second call while one is pending goes from 1 to 2
    // silently.
    if (m_pending++ == 0)
        emit busyChanged();
    // The pool is waited for before this object goes, and a queued call to a
    // deleted receiver is dropped, so `this` is safe on both sides.
    m_writer.start([this, path = m_path, work = std::move(work)] {
        Outcome outcome = work(path);
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { settle(outcome); }, Qt::QueuedConnection);
    });
}

void UsageLedger::settle(const Outcome &outcome)
{
    if (!outcome.error.isEmpty()) {
        // Each failure is logged, but only the first reaches m_problem and its signal.
        qCWarning(lcConfaboLedger, "%s: %s", qPrintable(m_path), qPrintable(outcome.error));
        if (m_problem.isEmpty()) {
            m_problem = tr("What replies cost cannot be recorded in %1: %2")
                            .arg(QDir::toNativeSeparators(m_path), outcome.error);
            emit problemRaised(m_problem);
        }
    }
    // Unchanged totals emit nothing, for instance after a reply without a cost.
    if (outcome.today && outcome.month &&
        (*outcome.today != m_today || *outcome.month != m_month)) {
        m_today = *outcome.today;
        m_month = *outcome.month;
        emit totalsChanged();
    }
    // Lowered last, so that listeners to busyChanged() already see the new totals.
    if (--m_pending == 0)
        emit busyChanged();
}
