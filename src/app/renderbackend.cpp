/*
 * Leaves Qt's default alone unless software GL is forced or no render node is found; must run
 * before the first window.
 */
#include "renderbackend.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace {

bool hasRenderNode()
{
    // Device nodes are neither regular files nor folders, so QDir lists them only with the System
    // filter.
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*")}, QDir::System)
                .isEmpty();
}

} // namespace

namespace RenderBackend {

bool choose()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return false;
    const bool forced = qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") != 0;
    if (!forced && hasRenderNode())
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace RenderBackend
