// The floor for start-up: the least a Qt Quick Controls window costs, one
// ApplicationWindow holding a TextArea, started as bench_startup starts Confabo.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

int main(int argc, char *argv[])
{
    // The renderer Confabo picks, so that both pay the same for their frames:
    // software drawing on a machine without a GPU render node.
    const bool hasRenderNode = !QDir(QStringLiteral("/dev/dri"))
                                    .entryList({QStringLiteral("renderD*")}, QDir::System)
                                    .isEmpty();
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") &&
        !qEnvironmentVariableIsSet("QSG_RHI_BACKEND") && !hasRenderNode)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "import QtQuick.Controls\n"
                                      "ApplicationWindow {\n"
                                      "    width: 720; height: 640; visible: true\n"
                                      "    TextArea { anchors.fill: parent; focus: true }\n"
                                      "}\n"));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
