#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Read before any window system is touched, so
// --help and --version answer on a terminal without a display. Qt's standard
// options (-platform, -style, -session …) are accepted and left to Qt; options
// are never compacted (-reverse is Qt's option, not -r -e -v …).
//
// To add an option: a field here, and a row in the table in commandline.cpp
// that names it and sets the field.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    QStringList files;          // paths and URLs, in order, as given
    bool newWindow = false;     // an untitled window even when others reopen
    bool dbusActivated = false; // started by the session bus; a call follows
    QString output;             // the help or version text, or the error
};

// `arguments` includes the program name first. The texts are in the language of
// the translators installed when it is called.
CommandLine parseCommandLine(const QStringList &arguments);
