#pragma once

// Starts the application: opens and seeds the bot library, then opens a window
// per file named on the command line, or one new conversation.
namespace ConfaboApp {
int run(int argc, char *argv[]);
}
