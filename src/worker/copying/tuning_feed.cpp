#include "worker/copying/tuning_feed.h"

#include "worker/base/process_time.h"

namespace pixhaul::worker {

TuningFeed::TuningFeed(int pinned, const TunerLimits& limits)
    : pinned_(pinned), processorAtStart_(processorTimeUsed()), tuner_(limits) {}

bool TuningFeed::observe(Clock::time_point now) {
    if (!tuned()) return false;
    return tuner_.observe(now - began_, {bytes_.load(), ended_.load(), stalls_.load(),
                                         processorTimeUsed() - processorAtStart_});
}

}  // namespace pixhaul::worker
