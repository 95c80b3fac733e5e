#pragma once

#include "replyusage.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The local record of what every reply cost, an SQLite table beside (never
// inside) the bots' store. Writes run in order on a thread of their own, so a
// slow or locked file never holds up a reply or a frame; a ledger that cannot be
// opened or written says so once, in `problem`, and keeps taking records.
class UsageLedger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double todayCost READ todayCost NOTIFY totalsChanged)
    Q_PROPERTY(double monthCost READ monthCost NOTIFY totalsChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY totalsChanged)
    Q_PROPERTY(QString monthText READ monthText NOTIFY totalsChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemRaised)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    // How long a write waits for another program's lock; never on the interface thread.
    static constexpr int lockWaitMs = 5000;

    // A ledger in this file (tests). Not default-constructible: Qt 6.4 would then
    // build the QML singleton with that constructor instead of create().
    UsageLedger(QString databasePath, QObject *parent);
    ~UsageLedger() override;

    // "usage.sqlite" in the application's data folder.
    static QString defaultPath();
    // The process's one ledger, shared with QML.
    static UsageLedger *instance();
    static UsageLedger *create(QQmlEngine *, QJSEngine *);
    // Tests: the shared ledger is made again over this file. Not while a QML engine holds it.
    static void resetInstance(const QString &databasePath);

    const QString &path() const { return m_path; }

    // Adds one reply, returning at once; the totals follow when it is written.
    void record(const QDateTime &when, const ReplyUsage &usage, const QString &conversationName);
    // Reads the totals again (the day or month may have turned since).
    Q_INVOKABLE void refresh();

    double todayCost() const { return m_today; }
    double monthCost() const { return m_month; }
    QString todayText() const;
    QString monthText() const;
    // Why the ledger could not be opened, read or written; empty while all is well.
    QString problem() const { return m_problem; }
    // True while a record or a reading of the totals is under way.
    bool isBusy() const { return m_pending > 0; }

signals:
    void totalsChanged();
    // Emitted once per ledger, at its first failure.
    void problemRaised(const QString &problem);
    void busyChanged();

private:
    struct Outcome {
        std::optional<double> today; // nothing when the totals could not be read
        std::optional<double> month;
        QString error; // empty when all went well
    };
    using Work = std::function<Outcome(const QString &path)>;
    void run(Work work);
    void settle(const Outcome &outcome);

    QString m_path;
    QThreadPool m_writer; // one thread: records are written in the order given
    double m_today = 0;
    double m_month = 0;
    QString m_problem;
    int m_pending = 0;
};
