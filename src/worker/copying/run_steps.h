#pragma once
// The run itself, on the engine task of a RunJob (run_job.h): claim the destination, plan,
// report, copy, count. Everything it tells goes to `events` (run_events.h) but its end,
// which it returns; `hold` pauses it.
//
// Thread-safety: on the run's own thread; it starts and ends the threads that copy.

#include <memory>
#include <stop_token>

#include "worker/base/catalog.h"
#include "worker/copying/run.h"
#include "worker/copying/run_events.h"

namespace pixhaul::worker {

class RunHold;

RunResult planAndCopy(const std::stop_token& cancel, RunEvents& events,
                      const std::shared_ptr<const RunHold>& hold, const Config& config,
                      RunOptions options);

}  // namespace pixhaul::worker
