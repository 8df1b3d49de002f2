#pragma once
// The run-side shapes kept in the application record: the log line and the handle of the
// current copy run. The run control code gives `runControl` its operations; until then it
// holds only its guarded counts.
//
// Thread-safety: `runControl` guards its fields with its own leaf mutex `mu`; `logLine` is a
// plain value guarded by the record's `logMu`.

#include <mutex>
#include <string>

namespace pixhaul::ui {

// One line of the run log: local arrival time as HH:MM:SS and the engine's text.
struct logLine {
    std::string ts;
    std::string msg;
};

// Cancel and wait handle of the current run, with its last reported counts.
struct runControl {
    std::mutex mu;
    int copied = 0;  // guarded by mu
    int total = 0;   // guarded by mu
};

}  // namespace pixhaul::ui
