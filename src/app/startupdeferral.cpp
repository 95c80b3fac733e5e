/*
 * Two separate ways to wait for a Qt Quick window's next swapped frame: a free function that runs
 * a callback once, and an object that latches a flag for QML bindings. Both use a single-shot
 * connection, so later frames trigger nothing.
 */
#include "startupdeferral.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

namespace StartupDeferral {

void afterFirstFrame(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
            // Queued: the frame may be swapped on the render thread.
            QObject::connect(quick, &QQuickWindow::frameSwapped, app, std::move(work),
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
            // Stops at the first match, because work has been moved from and cannot be connected
            // again.
            return;
        }
    }
    QTimer::singleShot(0, app, std::move(work));
}

} // namespace StartupDeferral

FirstFrame::FirstFrame(QObject *parent) : QObject(parent) {}

void FirstFrame::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // A wait still pending on the previous window must go, or its frame would count for the new
    // one.
    disconnect(m_swapped);
    m_window = window;
    emit windowChanged();
    // Once set, the flag survives a change of window.
    if (!m_window || m_shown)
        return;
    // Queued: the frame may be swapped on the render thread.
    m_swapped = connect(m_window, &QQuickWindow::frameSwapped, this, &FirstFrame::markShown,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void FirstFrame::markShown()
{
    if (m_shown)
        return;
    m_shown = true;
    emit shownChanged();
}
