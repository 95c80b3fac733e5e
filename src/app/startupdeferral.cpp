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
            return;
        }
    }
    QTimer::singleShot(0, app, std::move(work));
}

} // namespace StartupDeferral
