#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Read before any window system is touched, so
// --help and --version answer on a terminal without a display.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    QStringList files;          // paths and file:// URLs, in order
    bool newWindow = false;     // an untitled window even when others reopen
    bool dbusActivated = false; // started by the session bus; a call follows
    QString output;             // the help or version text, or the error
};

// `arguments` includes the program name first.
CommandLine parseCommandLine(const QStringList &arguments);
