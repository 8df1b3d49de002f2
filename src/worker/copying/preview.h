#pragma once
// What a run of a job would copy, told before it is started: the run's own planning, and
// for each planned file whether the run would find it already there. Reads only: the
// filespace as planning reads it, the destination's name records and files as planning and
// the run's skip rule look at them; it makes no folder and writes no record, so a preview
// leaves the destination exactly as it was. Bounded as a run's planning is.
//
// Thread-safety: a plain call for a background task; no state between calls but the walk
// it is given.

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "worker/base/catalog.h"
#include "worker/base/error.h"
#include "worker/base/stall_bound.h"
#include "worker/planning/shared_walk.h"

namespace pixhaul::worker {

// What a run of the job would start from: TotalFiles and TotalBytes are the plan's, and the
// files already there are counted as done (DoneFiles = AlreadyThere, DoneBytes their sizes),
// so what is left is what the run would copy (filesLeft, bytesLeft).
struct PreviewResult {
    Progress counts;
    // Planning's error (validation, ErrNotConnected, ErrCancelled, ErrStoppedResponding);
    // with one the counts are not to be used.
    Error error;
};
// `listingBound` as for plan: a read of the filespace that gives no answer for that long
// ends the preview with ErrStoppedResponding. A stop request ends it with ErrCancelled.
PreviewResult Preview(std::stop_token cancel, const Config& config,
                      std::chrono::milliseconds listingBound = kStallBound);

// The same over a walk of the filespace for the walk's job (which a run may join or take
// up later): waits for it, telling its progress to `onProgress` (may be empty) on this
// thread, then looks at the destination as the run would. A stop ends the wait, not the
// walk.
PreviewResult Preview(std::stop_token cancel, const SharedWalk& walk,
                      const WalkProgressFn& onProgress = {},
                      std::chrono::milliseconds listingBound = kStallBound);

}  // namespace pixhaul::worker
