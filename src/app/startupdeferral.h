#pragma once

#include <functional>

// Start-up work the first frame does not need (the window icon, for one) waits
// until that frame is on screen, so that the window shows as early as it can.
namespace StartupDeferral {

// Runs work on the UI thread once, after the first frame of the first Qt Quick
// window that exists now; with no such window, as soon as the event loop runs.
void afterFirstFrame(std::function<void()> work);

} // namespace StartupDeferral
