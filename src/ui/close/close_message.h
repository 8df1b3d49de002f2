#pragma once
// The words of the close confirmation, and whether a close request must ask at all.
//
// Pure functions over the run's last report; safe from any thread.

#include <QString>

#include "worker/base/catalog.h"

namespace pixhaul::ui {

// How far the run has come (progressSoFar, run_words.h), then "Stop copying and quit?":
// "No files copied yet. Stop copying and quit?" before the first report, "2 of 8 files
// copied, 3 failed so far (1.5 of 2.5 GB). Stop copying and quit?" during the copy; while
// the user holds the run, "Paused. " before it.
QString closeMessage(const worker::Progress& report, bool paused = false);

struct CloseChoice {
    bool ask = false;
    QString message;  // empty when there is nothing to ask
};

// With no run under way the window closes without asking; during a run it asks, with the
// message for the last report.
CloseChoice closeDecision(bool running, const worker::Progress& report, bool paused = false);

}  // namespace pixhaul::ui
