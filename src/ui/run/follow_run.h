#pragma once
// followRun: the monitor task's loop over one run's events (worker/copying/run_events.h). It
// hands every event but the last to `take`, in order, and returns once the run has ended,
// with what it saw of the run; the run's thread is joined by then.
//
// Thread-safety: blocks until the run has ended, so call it on the monitor's own task; `take`
// runs on that task.

#include <functional>

#include "worker/copying/run.h"
#include "worker/copying/run_events.h"
#include "worker/copying/run_job.h"

namespace pixhaul::ui {

// What the monitor saw of a run.
struct RunOutcome {
    worker::RunResult result;  // how the run ended, with its counts
    bool progressSeen = false;
    bool destHoldsFiles = false;  // the destination folder holds copies after the run
};

RunOutcome followRun(worker::RunJob& run, const std::function<void(worker::RunEvent)>& take);

}  // namespace pixhaul::ui
