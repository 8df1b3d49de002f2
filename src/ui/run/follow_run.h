#pragma once
// followRun: the engine's side of the monitor task. It starts the engine task (which calls
// Run with the job, the token, a log queue of 256 and a progress hand-off without buffer),
// passes every log line and progress report to the given callbacks as they come, and
// returns once Run has returned and closed its log, with what it saw of the run.
//
// Thread-safety: blocks until the run has ended, so call it on the monitor's own task; the
// callbacks run on that task.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "worker/catalog.h"
#include "worker/run.h"

namespace pixhaul::ui {

// What the monitor saw of a run.
struct RunOutcome {
    worker::RunResult result;  // Run's two results
    std::int64_t lastTotal = 0;
    bool progressSeen = false;
    std::string lastLine;
};

struct RunFeed {
    std::function<void(const std::string& line)> line;
    std::function<void(const worker::Progress& report)> progress;
};

RunOutcome followRun(const worker::Config& job, std::stop_token stop, const RunFeed& feed);

}  // namespace pixhaul::ui
