#pragma once
// A job's plan from a walk made a moment ago where that walk serves the job, else from a
// walk of its own: the run's planning, which joins the preview's walk instead of reading the
// filespace a second time.
//
// Thread-safety: a plain call for the run's task.

#include <chrono>
#include <stop_token>

#include "worker/base/catalog.h"
#include "worker/planning/plan.h"
#include "worker/planning/shared_walk.h"

namespace pixhaul::worker {

// With `walk` (may be null) serving `config` (SharedWalk::servesFor), it is waited for, its
// progress told to `onSku`, and the plan made from it; otherwise plan(). What lies at the
// destination (name records, files already there) is looked at now either way, so whatever
// reached it since the walk counts. A stop while waiting ends with ErrCancelled.
planResult planJoining(const std::stop_token& cancel, const Config& config, const SharedWalk* walk,
                       std::chrono::milliseconds listingBound, const PlanProgressFn& onSku = {});

}  // namespace pixhaul::worker
