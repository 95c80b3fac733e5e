// Prints the reply ledger at argv[1], one tab-separated row per line in the order
// written, as another program reading the file sees it.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exit status 2 means wrong usage, while 1 below means the database could not be opened or
    // read.
    if (argc != 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    // Without this option SQLite creates a missing file, so a mistyped path would open as a new,
    // empty database instead of failing here.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!db.open()) {
        err << db.lastError().text() << '\n';
        return 1;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT at, model, provider, promptTokens, completionTokens, "
                                   "reasoningTokens, cachedTokens, cost, conversation "
                                   "FROM Reply ORDER BY rowid"))) {
        err << query.lastError().text() << '\n';
        return 1;
    }
    while (query.next()) {
        QStringList fields;
        // The bound 9 must match the columns in the SELECT above. A null column prints as the word
        // NULL, which keeps it apart from an empty string.
        for (int i = 0; i < 9; ++i)
            fields << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        out << fields.join(u'\t') << '\n';
    }
    return 0;
}
