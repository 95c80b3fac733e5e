#include "commandline.h"
#include "exportcommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// One of our options: its names, its line in --help (none: hidden), the name of
// its value (none: a switch) and what it sets.
struct OwnOption {
    QStringList names;
    const char *description;
    const char *valueName;
    void (*apply)(CommandLine &line, const QStringList &values);
};

const std::array ownOptions{
    OwnOption{{u"h"_s, u"help"_s},
              QT_TRANSLATE_NOOP("CommandLine", "Show this help and exit."),
              nullptr,
              [](CommandLine &line, const QStringList &) {
                  line.action = CommandLine::Action::ShowHelp;
              }},
    OwnOption{{u"v"_s, u"version"_s},
              QT_TRANSLATE_NOOP("CommandLine", "Show the version and exit."),
              nullptr,
              [](CommandLine &line, const QStringList &) {
                  if (line.action == CommandLine::Action::Run)
                      line.action = CommandLine::Action::ShowVersion;
              }},
    OwnOption{{u"new-window"_s},
              QT_TRANSLATE_NOOP("CommandLine", "Open a new, untitled conversation window."),
              nullptr,
              [](CommandLine &line, const QStringList &) { line.newWindow = true; }},
    OwnOption{{u"dbus-activated"_s},
              nullptr,
              nullptr,
              [](CommandLine &line, const QStringList &) { line.dbusActivated = true; }},
};

// The options QGuiApplication, its platform plugins and Qt Quick read for
// themselves, with or without a value, in their one- and two-dash forms.
const std::array qtOptionsWithValue{
    "platform"_L1,        "platformpluginpath"_L1,
    "platformtheme"_L1,   "plugin"_L1,
    "qwindowgeometry"_L1, "qwindowicon"_L1,
    "qwindowtitle"_L1,    "geometry"_L1,
    "title"_L1,           "icon"_L1,
    "display"_L1,         "name"_L1,
    "visual"_L1,          "session"_L1,
    "style"_L1,           "stylesheet"_L1,
    "qmljsdebugger"_L1,
};
const std::array qtSwitches{
    "reverse"_L1, "sync"_L1, "nograb"_L1, "dograb"_L1, "cmap"_L1, "testability"_L1,
};

// The table's texts, marked for lupdate where they stand.
QString translated(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-reverse" is one option, as Qt reads it, never -r -e -v -e -r -s -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Chat with language models through OpenRouter."));
    std::vector<QCommandLineOption> own;
    for (const OwnOption &option : ownOptions) {
        QCommandLineOption parsed(option.names,
                                  option.description ? translated(option.description) : QString());
        if (option.valueName)
            parsed.setValueName(translated(option.valueName));
        if (!option.description)
            parsed.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(parsed);
        own.push_back(parsed);
    }
    // Read by runExportCommand; here only so that --help lists it and parsing accepts it.
    parser.addOption(exportCommandOption());
    for (const QLatin1StringView name : qtOptionsWithValue) {
        QCommandLineOption qt(QString(name), QString(), u"value"_s);
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    for (const QLatin1StringView name : qtSwitches) {
        QCommandLineOption qt{QString(name)};
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    parser.addPositionalArgument(
        u"files"_s,
        QCoreApplication::translate("CommandLine",
                                    "Conversations to open (paths or file:// URLs)."),
        QCoreApplication::translate("CommandLine", "[FILE...]"));

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Fail;
        line.output = parser.errorText();
        return line;
    }
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (parser.isSet(own[i]))
            ownOptions[i].apply(line, parser.values(own[i]));
    }
    if (line.action == CommandLine::Action::ShowHelp) {
        // The parser names the program as it was started ("./confabo", a full path),
        // or by a placeholder before any application object exists; either way
        // the usage line should read as the command a person types.
        const QString started = QCoreApplication::instance()
                                    ? QCoreApplication::arguments().constFirst()
                                    : u"<executable_name>"_s;
        line.output = parser.helpText();
        const qsizetype at = line.output.indexOf(started);
        if (at >= 0)
            line.output.replace(at, started.size(), u"confabo"_s);
    } else if (line.action == CommandLine::Action::ShowVersion) {
        line.output = u"Confabo %1\n"_s.arg(QStringLiteral(CONFABO_VERSION));
    }
    line.files = parser.positionalArguments();
    return line;
}
