#pragma once
// What a run of a job would copy, told before it is started: the run's own planning, and
// for each planned file whether the run would find it already there. Reads only: the
// filespace as planning reads it, the destination's name records and files as planning and
// the run's skip rule look at them; it makes no folder and writes no record, so a preview
// leaves the destination exactly as it was. Bounded as a run's planning is.
//
// Thread-safety: a plain call for a background task; no state between calls.

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "worker/base/catalog.h"
#include "worker/base/error.h"
#include "worker/base/stall_bound.h"

namespace pixhaul::worker {

struct PreviewCounts {
    std::int64_t toCopy = 0;        // planned files not already there
    std::int64_t bytesToCopy = 0;   // their sizes, summed
    std::int64_t alreadyThere = 0;  // planned files the run would skip
    // Planning's error (validation, ErrNotConnected, ErrCancelled, ErrStoppedResponding);
    // with one the counts are not to be used.
    Error error;
};

// `listingBound` as for plan: a read of the filespace that gives no answer for that long
// ends the preview with ErrStoppedResponding. A stop request ends it with ErrCancelled.
PreviewCounts Preview(std::stop_token cancel, const Config& config,
                      std::chrono::milliseconds listingBound = kStallBound);

}  // namespace pixhaul::worker
