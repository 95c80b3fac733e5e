// Draws the settings window in the dark and the light desktop scheme, at the top
// and scrolled to the end, into PNG files to look at: settings_screenshots [DIR]
// Run without a session bus to see the notice about the missing secret store.
#include "apikey.h"
#include "confaboapp.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Confabo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_OpenRouterPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ConfaboApp confabo(&engine);
    confabo.showSettingsWindow();
    QQuickWindow *window = nullptr;
    for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->title() == u"Settings")
            window = qobject_cast<QQuickWindow *>(candidate);
    }
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    auto view = [window] { return window->property("view").value<QQuickItem *>(); };
    if (!QTest::qWaitFor([&] {
            return view() &&
                   view()->property("controller").value<QObject *>()->property("loaded").toBool();
        }))
        return 1;
    const bool noStore = ApiKey::instance()->state() == ApiKey::State::NoSecretStore;
    auto *flickable = view()
                          ->findChild<QQuickItem *>(QStringLiteral("settingsScroll"))
                          ->property("contentItem")
                          .value<QQuickItem *>();

    for (const bool dark : {true, false}) {
        window->setProperty("dark", dark);
        for (const bool bottom : {false, true}) {
            flickable->setProperty("contentY",
                                   bottom ? flickable->property("contentHeight").toDouble() -
                                                flickable->height()
                                          : 0.0);
            QTest::qWait(50);
            const QString name = QStringLiteral("settings-%1%2%3.png")
                                     .arg(dark ? u"dark" : u"light", bottom ? u"-bottom" : u"",
                                          noStore ? u"-nostore" : u"");
            window->grabWindow().save(out.filePath(name));
        }
    }
    return 0;
}
