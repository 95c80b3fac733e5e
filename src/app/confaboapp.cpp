#include "confaboapp.h"
#include "botstore.h"
#include "documentsession.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>

#include <cstdio>

namespace ConfaboApp {

int run(int argc, char *argv[])
{
    QGuiApplication::setOrganizationName(QStringLiteral("Confabo"));
    QGuiApplication::setApplicationName(QStringLiteral("Confabo"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Confabo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.confabo.Confabo"));
    QGuiApplication app(argc, argv);

    if (const std::optional<QString> error = BotStore::shared().open()) {
        std::fprintf(stderr, "Failed to create ModelContainer: %s\n", qPrintable(*error));
        return EXIT_FAILURE;
    }
    BotStore::shared().seedIfEmpty();

    QQmlApplicationEngine engine;
    QList<DocumentSession *> sessions;
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        sessions.append(new DocumentSession(ConfaboDocument::createNew(libraryBotSnapshots()), {},
                                            &app));
    }
    for (const QString &file : files) {
        auto result = ConfaboDocument::readFile(file, libraryBotSnapshots);
        if (!result.document) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error->message));
            continue;
        }
        sessions.append(new DocumentSession(std::move(*result.document), file, &app));
    }
    if (sessions.isEmpty())
        return EXIT_FAILURE;

    for (DocumentSession *session : sessions) {
        engine.setInitialProperties({{QStringLiteral("session"), QVariant::fromValue(session)}});
        engine.load(QUrl(QStringLiteral("qrc:/Confabo/App/ConversationWindow.qml")));
    }
    if (engine.rootObjects().isEmpty())
        return EXIT_FAILURE;
    return app.exec();
}

} // namespace ConfaboApp
