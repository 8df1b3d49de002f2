#pragma once
// A measurement aid: with PIXHAUL_MEASURE_STARTUP=1 in the environment, prints how long the
// program took from process start (and from main) to the window's first shown frame, then
// closes the window. Without the variable it does nothing.
//
// Thread-safety: main thread only.

#include <chrono>

class QWidget;

namespace pixhaul::program {

// Call before the window is shown; `mainEntered` is taken first thing in main().
void measureFirstFrame(QWidget* window, std::chrono::steady_clock::time_point mainEntered);

}  // namespace pixhaul::program
