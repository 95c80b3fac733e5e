#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

// The calling thread's own SQLite connection to a store file: opened on first use,
// kept between calls and closed when the thread ends. A connection whose file was
// deleted or replaced is opened again, so that nothing is written to a file that
// no longer has a name.
namespace StoreConnection {

// The open connection, waiting up to `busyWaitMs` for another connection's lock;
// an invalid one, with `error` set, when it cannot be opened.
QSqlDatabase forThread(const QString &path, int busyWaitMs, QSqlError &error);

// Closes this thread's connection to `path`, rolling back whatever a failed call
// left open; the next call opens a fresh one.
void close(const QString &path);

} // namespace StoreConnection
