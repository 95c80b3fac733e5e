#include "botlibrarymodel.h"
#include "botstore.h"
#include "confaboapp.h"
#include "modelservice.h"
#include "preferences.h"
#include "renderbackend.h"
#include "singleinstance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QTimer>

#include <cstdio>

int ConfaboApp::run(int argc, char *argv[])
{
    QGuiApplication::setOrganizationName(QStringLiteral("Confabo"));
    QGuiApplication::setApplicationName(QStringLiteral("Confabo"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Confabo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.confabo.Confabo"));
    RenderBackend::choose();
    QGuiApplication app(argc, argv);
    // Closed windows may still be waiting for a reply to save; the app decides when to end.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // One process per user: a second launch hands its files over and ends.
    SingleInstance instance;
    const QStringList files = app.arguments().mid(1);
    if (instance.handOff(files))
        return EXIT_SUCCESS;
    // Two launches at the same moment: the one that loses the socket hands over after all.
    if (!instance.listen() && instance.handOff(files))
        return EXIT_SUCCESS;
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.confabo.Confabo"),
                                                    QIcon(QStringLiteral(":/icons/com.confabo.Confabo.svg"))));

    if (const std::optional<QString> error = BotStore::shared().open()) {
        std::fprintf(stderr, "Failed to create ModelContainer: %s\n", qPrintable(*error));
        return EXIT_FAILURE;
    }
    BotStore::shared().seedIfEmpty();
    BotLibraryModel::instance();
    // The catalogue follows the same API address as the chat requests.
    ModelService::resetShared([] { return Preferences::instance()->openRouterBaseURL(); });

    QQmlApplicationEngine engine;
    // Our QML modules live in the resources under their URI paths.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ConfaboApp confabo(&engine);
    const int restored = confabo.restoreRecoveredDocuments();
    confabo.openFiles(files);
    QObject::connect(&instance, &SingleInstance::filesReceived, &confabo, [&confabo](const QStringList &received) {
        if (received.isEmpty())
            confabo.newDocument();
        else
            confabo.openFiles(received);
    });
    if (confabo.sessions().isEmpty() && (restored == 0))
        confabo.newDocument();
    if (confabo.sessions().isEmpty())
        return EXIT_FAILURE;
    return app.exec();
}
