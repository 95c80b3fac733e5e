#include "commandline.h"
#include "exportcommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Chat with language models through OpenRouter."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("CommandLine", "Show this help and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Show the version and exit."));
    const QCommandLineOption newWindow(
        QStringLiteral("new-window"),
        QCoreApplication::translate("CommandLine", "Open a new, untitled conversation window."));
    QCommandLineOption dbusActivated(QStringLiteral("dbus-activated"));
    dbusActivated.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({help, version, newWindow, dbusActivated});
    parser.addOption(exportCommandOption());
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QCoreApplication::translate("CommandLine",
                                    "Conversations to open (paths or file:// URLs)."),
        QStringLiteral("[FILE...]"));

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Fail;
        line.output = parser.errorText();
        return line;
    }
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::ShowHelp;
        // Without an application object the parser cannot name the program itself.
        line.output = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                QStringLiteral("confabo"));
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        line.output = QStringLiteral("Confabo %1\n").arg(QStringLiteral(CONFABO_VERSION));
    }
    line.files = parser.positionalArguments();
    line.newWindow = parser.isSet(newWindow);
    line.dbusActivated = parser.isSet(dbusActivated);
    return line;
}
