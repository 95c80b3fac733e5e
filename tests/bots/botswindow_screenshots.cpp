// Not a test: draws the bots window with no, one and several bots, and with the
// bar of a library that cannot be saved, in both schemes, into PNG files to look at. Usage:
// botswindow_screenshots OUTDIR
#include "botlibrarymodel.h"
#include "botstore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A static QML plugin that nothing refers to is not linked in, and its import would then fail at
// run time.
Q_IMPORT_QML_PLUGIN(Confabo_BotsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_OpenRouterPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir dir;
    // Set before any QML loads, so the shared library lies in the temporary folder; the windows
    // drawn here are handed libraries of their own.
    BotStore::setSharedPath(dir.filePath(QStringLiteral("shared.sqlite")));
    const QList<QStringList> libraries{
        {},
        {QStringLiteral("Minglet")},
        {QStringLiteral("Tutor"), QStringLiteral("Minglet"), QStringLiteral("Code Reviewer"),
         QStringLiteral("Tutor Copy"),
         QStringLiteral("A bot with a rather long name that will not fit")},
    };
    // The first three labels match the lists above by index. The fourth, at index 3, has no list,
    // and that is how the loop recognises the unsaved case.
    const QStringList labels{QStringLiteral("none"), QStringLiteral("one"),
                             QStringLiteral("several"), QStringLiteral("unsaved")};
    for (int i = 0; i < labels.size(); ++i) {
        // The last shows the bar of a library that cannot be saved: its folder is
        // gone and a file stands in its place.
        const bool unsaved = i == libraries.size();
        // Each scheme gets its own folder and store, such as library-3-0 and library-3-1, because
        // the unsaved case destroys the folder it works in.
        for (bool dark : {false, true}) {
            const QString folder = dir.filePath(QStringLiteral("library-%1-%2").arg(i).arg(dark));
            BotStore store(folder + QStringLiteral("/bots.sqlite"));
            store.open();
            QList<Bot> bots;
            // The unsaved case borrows the one-bot list, as index 3 would be past the end.
            for (const QString &name : libraries[unsaved ? 1 : i])
                bots.append(Bot::make(name, QStringLiteral("meta-llama/llama-3.3-70b-instruct"),
                                      QStringLiteral("You are a helpful assistant.")));
            store.save(bots, {});
            BotLibraryModel library(store);
            if (unsaved) {
                // The folder is removed only after the store was opened and filled. The file that
                // takes its name keeps it from being created again.
                QDir(folder).removeRecursively();
                QFile blocker(folder);
                blocker.open(QIODevice::WriteOnly);
                // Adding a bot gives saveNow a change to write, and with the folder blocked that
                // write has nowhere to go.
                library.addBot(QStringLiteral("New Bot"),
                               QStringLiteral("meta-llama/llama-3.3-70b-instruct"), QString());
                library.saveNow();
            }
            QQmlApplicationEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            // The palette is bound to Theme so that standard controls follow the scheme too. The
            // URL names no real file; it only serves as the base for the inline source.
            component.setData(
                QByteArrayLiteral(
                    "import QtQuick\nimport QtQuick.Controls\nimport Confabo.Bots\nimport "
                    "Confabo.Ui\n"
                    "ApplicationWindow {\n"
                    "  id: w; required property BotLibraryModel lib; required property bool dark\n"
                    "  Theme.dark: w.dark\n"
                    "  width: 760; height: 520; visible: true; color: Theme.background\n"
                    "  palette.window: Theme.background; palette.windowText: Theme.primary\n"
                    "  palette.base: Theme.background; palette.text: Theme.primary\n"
                    "  palette.button: Theme.button; palette.buttonText: Theme.primary\n"
                    "  palette.highlight: Theme.accent; palette.placeholderText: Theme.tertiary\n"
                    "  palette.mid: Theme.separator\n"
                    "  BotsView { anchors.fill: parent; library: w.lib }\n"
                    "}\n"),
                QUrl(QStringLiteral("qrc:/shots/Window.qml")));
            // Both properties are required, so creation fails unless they are passed here. Locals
            // are destroyed in reverse order: the window goes before its engine, and both go
            // before the library that the QML points to.
            std::unique_ptr<QQuickWindow> window(
                qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
                    {{QStringLiteral("lib"), QVariant::fromValue(&library)},
                     {QStringLiteral("dark"), dark}})));
            if (!window) {
                qWarning("%s", qPrintable(component.errorString()));
                return 1;
            }
            if (!QTest::qWaitForWindowExposed(window.get()))
                return 1;
            // Exposure only says that the window is on screen; the pause gives layout and
            // animations time to settle.
            QTest::qWait(300);
            // For i = 3 and the dark scheme the name is bots-unsaved-dark.png; a full run makes
            // eight pictures.
            window->grabWindow().save(
                QStringLiteral("%1/bots-%2-%3.png").arg(out, labels[i], dark ? u"dark" : u"light"));
        }
    }
    return 0;
}
