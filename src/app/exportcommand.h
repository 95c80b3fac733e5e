#pragma once

#include <QCommandLineOption>

#include <optional>

// `confabo --export markdown|html|pdf FILE OUTPUT`: a conversation exported for
// scripts, with no display, no window and no hand-off to a running Confabo.

// The option as --help lists it.
QCommandLineOption exportCommandOption();

// Runs the export when the arguments ask for one and gives the exit status;
// nothing when they do not.
std::optional<int> runExportCommand(int argc, char *argv[]);
