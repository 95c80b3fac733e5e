#include "apikey.h"
#include "apptranslator.h"
#include "botlibrarymodel.h"
#include "botstore.h"
#include "caretblink.h"
#include "commandline.h"
#include "confaboapp.h"
#include "coredumps.h"
#include "exitsignals.h"
#include "exportcommand.h"
#include "keystatus.h"
#include "libraryopenfailure.h"
#include "localfile.h"
#include "modelservice.h"
#include "preferences.h"
#include "renderbackend.h"
#include "singleinstance.h"
#include "startupdeferral.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int activationGraceMs = 10000;

// --help, --version and the option errors: in the desktop's language, with an
// application object that needs no display.
int answerOnTerminal(int argc, char *argv[], const QStringList &arguments)
{
    const QCoreApplication app(argc, argv);
    AppTranslator::install();
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::Fail) {
        std::fprintf(
            stderr, "confabo: %s\n%s\n", qPrintable(line.output),
            qPrintable(QCoreApplication::translate("CommandLine", "Try 'confabo --help'.")));
        return 2;
    }
    std::fputs(qPrintable(line.output), stdout);
    return EXIT_SUCCESS;
}

} // namespace

int ConfaboApp::run(int argc, char *argv[])
{
    // Before anything can read the API key.
    CoreDumps::restrictUnlessAllowed();
    if (const std::optional<int> exported = runExportCommand(argc, argv))
        return *exported;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run)
        return answerOnTerminal(argc, argv, arguments);

    QGuiApplication::setOrganizationName(QStringLiteral("Confabo"));
    QGuiApplication::setApplicationName(QStringLiteral("Confabo"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Confabo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.confabo.Confabo"));
    RenderBackend::choose();
    QGuiApplication app(argc, argv);
    AppTranslator::install();
    // Only local files open: the person at the terminal hears of any other URL at
    // once, and the window that takes the files says it again.
    for (const QString &file : line.files) {
        if (const LocalFile local = localFileOf(file); !file.isEmpty() && local.path.isEmpty())
            std::fprintf(stderr, "confabo: %s\n", qPrintable(local.error));
    }
    // A window left alone draws nothing, not even the caret.
    const CaretBlink caretBlink;
    // The app decides when to end: a quit may wait for a reply, and the bots and
    // settings windows count as windows too.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const QStringList &files = line.files;
    // Started by the bus for the desktop: the call that follows says what to show.
    const bool busActivated = line.dbusActivated;

    // One process per desktop session: a second launch hands its files over and ends.
    SingleInstance instance;
    switch (instance.start(files, line.newWindow)) {
    case SingleInstance::Role::HandedOff:
        return EXIT_SUCCESS;
    case SingleInstance::Role::Unanswered:
        return EXIT_FAILURE;
    case SingleInstance::Role::Primary:
    case SingleInstance::Role::Alone:
        break;
    }
    // One flat style in every window, whatever the desktop's default; it takes its
    // colours from each window's palette (ThemedWindow).
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    if (const std::optional<QString> error = BotStore::shared().open()) {
        // Scripts look for exactly this line, so it goes out without a category prefix.
        std::fprintf(stderr, "Failed to create ModelContainer: %s\n", qPrintable(*error));
        // Started from a launcher, no one sees that line: say it on screen as well.
        LibraryOpenFailure::show(*error, BotStore::shared().path());
        return EXIT_FAILURE;
    }
    BotStore::shared().seedIfEmpty();
    BotLibraryModel::instance();
    // The catalogue follows the same API address as the chat requests.
    ModelService::resetShared([] { return Preferences::instance()->openRouterBaseURL(); });
    KeyStatusService::resetShared([] { return Preferences::instance()->openRouterBaseURL(); });

    // The first frame shows nothing that needs the key; its status waits in Loading.
    ApiKey::holdSharedSteps();
    QQmlApplicationEngine engine;
    // Our QML modules live in the resources under their URI paths.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ConfaboApp confabo(&engine);
    QObject::connect(&instance, &SingleInstance::filesReceived, &confabo, &ConfaboApp::openFiles);
    QObject::connect(&instance, &SingleInstance::activated, &confabo, &ConfaboApp::newDocument);
    // A logout ends the app cleanly, keeping what is unsaved and the drafts.
    const ExitSignals exitSignals;
    QObject::connect(&exitSignals, &ExitSignals::received, &confabo, &ConfaboApp::exitNow);
    const int restored = confabo.restoreRecoveredDocuments();
    confabo.openFiles(files);
    if (busActivated) {
        // A bus start that no call follows would leave a process without a window.
        QTimer::singleShot(activationGraceMs, &confabo, [&confabo] {
            if (confabo.sessions().isEmpty())
                QCoreApplication::quit();
        });
    } else {
        if (line.newWindow || (confabo.sessions().isEmpty() && (restored == 0)))
            confabo.newDocument();
        if (confabo.sessions().isEmpty())
            return EXIT_FAILURE;
    }
    StartupDeferral::afterFirstFrame(&ApiKey::releaseSharedSteps);
    // Looking the icon up in the theme costs the first frame some milliseconds.
    StartupDeferral::afterFirstFrame([] {
        QGuiApplication::setWindowIcon(
            QIcon::fromTheme(QStringLiteral("com.confabo.Confabo"),
                             QIcon(QStringLiteral(":/icons/com.confabo.Confabo.svg"))));
    });
    return app.exec();
}
