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
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/copying/run.h"
#include "worker/planning/shared_walk.h"

namespace pixhaul::ui {

// What the monitor saw of a run.
struct RunOutcome {
    worker::RunResult result;  // how the run ended, with its counts
    bool progressSeen = false;
    bool destHoldsFiles = false;  // the destination folder holds copies after the run
};

struct RunFeed {
    std::function<void(const std::string& line)> line;
    std::function<void(const worker::Progress& report)> progress;
    // Called on the engine's task itself, so they must not wait (either may be empty):
    // planning's progress, and the plan before its "Copying" line.
    std::function<void(std::int64_t planned, std::int64_t found)> planning;
    std::function<void(const std::vector<worker::PlannedCopy>& files)> planned;
    // A planned file begins to be copied or ends (on its copying thread, without waiting).
    std::function<void(std::int64_t index, bool copying)> copying;
    // A line about one planned file is about to reach `line` (RunOptions::fileLine).
    std::function<void(std::int64_t index, const std::string& line)> fileLine;
};

// `onlyFiles`, when not empty, are copied instead of the job's plan (RunOptions::onlyFiles);
// `walk`, when given, is the preview's walk for the run to take up (RunOptions::walk).
RunOutcome followRun(const worker::Config& job, std::vector<worker::PlannedCopy> onlyFiles,
                     std::stop_token stop, const RunFeed& feed,
                     std::shared_ptr<worker::SharedWalk> walk = nullptr);

}  // namespace pixhaul::ui
