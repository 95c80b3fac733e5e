#pragma once

#include <QString>

// Tells the person, at start, that the bot library could not be opened.
namespace LibraryOpenFailure {

// Shows the error in a window of its own and returns when the person closed it.
// Does nothing where there is no display to show it on (the offscreen or minimal
// platform). It runs the application's event loop: call it only before that runs.
void show(const QString &error, const QString &path);

} // namespace LibraryOpenFailure
