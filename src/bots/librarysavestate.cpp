/*
 * Keeps the outcome of the library's last write, the sentence to show for it and a timer for the
 * next try. Each failure starts the timer, whose retryDue signal asks for another write; the
 * result has to come back through failed or succeeded.
 */
#include "librarysavestate.h"

using namespace std::chrono_literals;

LibrarySaveState::LibrarySaveState(QObject *parent) : QObject(parent)
{
    // One failure asks for one retry; the next is due only if that one is reported as failed too.
    m_retry.setSingleShot(true);
    m_retry.setInterval(1s);
    connect(&m_retry, &QTimer::timeout, this, &LibrarySaveState::retryDue);
}

void LibrarySaveState::setTiming(std::chrono::milliseconds retryDelay,
                                 std::chrono::milliseconds busyGrace)
{
    m_retry.setInterval(retryDelay);
    m_busyGrace = busyGrace;
}

void LibrarySaveState::failed(const StoreError &error)
{
    m_failure = error;
    m_retry.start();
    if (error.kind != StoreError::Kind::Busy) {
        // Another kind of failure ends the busy stretch, so a later lock gets the full grace
        // again.
        m_busySince.invalidate();
        setMessage(describe(error));
        return;
    }
    // Another program's write usually ends within moments; the next try takes it.
    if (!m_busySince.isValid())
        m_busySince.start();
    // Measured from the first busy failure in a row. With a grace of 4000 ms, failures after 0,
    // 1000, 2000 and 3000 ms stay silent and one after 4000 ms is told.
    const bool lasting = std::chrono::milliseconds(m_busySince.elapsed()) >= m_busyGrace;
    setMessage(lasting ? describe(error) : QString());
}

void LibrarySaveState::succeeded()
{
    // A retry still pending would ask for a write that is no longer needed.
    m_retry.stop();
    m_failure.reset();
    m_busySince.invalidate();
    setMessage(QString());
}

void LibrarySaveState::setMessage(const QString &message)
{
    // Repeated failures with the same text do not signal again.
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

QString LibrarySaveState::describe(const StoreError &error)
{
    using Kind = StoreError::Kind;
    switch (error.kind) {
    case Kind::Busy:
        return tr("The bot library couldn’t be saved: another program is using it. "
                  "Your changes are kept while Confabo runs.");
    case Kind::ReadOnlyFolder:
        return tr("The bot library couldn’t be saved: the folder is read-only. "
                  "Your changes are kept while Confabo runs.");
    case Kind::ReadOnlyFile:
        return tr("The bot library couldn’t be saved: the file is read-only. "
                  "Your changes are kept while Confabo runs.");
    case Kind::NoFolder:
    case Kind::Missing:
        return tr("The bot library couldn’t be saved: its folder is missing and can’t be made. "
                  "Your changes are kept while Confabo runs.");
    case Kind::DiskFull:
        return tr("The bot library couldn’t be saved: the disk is full. "
                  "Your changes are kept while Confabo runs.");
    case Kind::Damaged:
        return tr("The bot library couldn’t be saved: the file is damaged. "
                  "Your changes are kept while Confabo runs.");
    case Kind::Other:
        break;
    }
    return tr("The bot library couldn’t be saved: %1. Your changes are kept while Confabo runs.")
        .arg(error.detail);
}
