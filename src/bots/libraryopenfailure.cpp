/*
 * Shows a QML window with the error and the path, and blocks in an event loop until it ends.
 */
#include "libraryopenfailure.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

void LibraryOpenFailure::show(const QString &error, const QString &path)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("error"), error}, {QStringLiteral("path"), path}});
    engine.load(QUrl(QStringLiteral("qrc:/Confabo/Bots/LibraryOpenFailed.qml")));
    // Without a window nothing could quit the loop, and exec would not return.
    if (engine.rootObjects().isEmpty())
        return;
    // The window's closing quits (Qt.quit); this is the application's only loop.
    QGuiApplication::exec();
}
