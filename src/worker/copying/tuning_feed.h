#pragma once
// The tuning feed of a run's copy phase: what the copies tell of their progress (bytes
// written, copies ended, copies the filespace kept waiting for the whole stall bound) and
// the number of files in flight a TransferTuner makes of it, or the pinned number.
//
// Thread-safety: the counts from any thread; observe and limit on the run's thread.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "worker/copying/transfer_tuner.h"

namespace pixhaul::worker {

class TuningFeed {
  public:
    using Clock = std::chrono::steady_clock;

    // `pinned` 0: tuned, starting at `limits.start`; n > 0: exactly n.
    TuningFeed(int pinned, const TunerLimits& limits);

    bool tuned() const { return pinned_ <= 0; }
    int limit() const { return tuned() ? tuner_.limit() : pinned_; }

    // ---- the copies ----
    void wrote(std::int64_t bytes) { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
    void ended() { ended_.fetch_add(1, std::memory_order_relaxed); }
    void keptWaiting() { stalls_.fetch_add(1, std::memory_order_relaxed); }

    // ---- the run ----
    // The totals so far passed to the tuner; true when the limit changed. `now` is on the
    // run's clock (FilespaceWatch::runTime), so time paused counts for nothing.
    bool observe(Clock::time_point now);

  private:
    const int pinned_;
    const Clock::time_point began_ = Clock::now();
    const std::chrono::nanoseconds processorAtStart_;
    std::atomic<std::int64_t> bytes_{0};
    std::atomic<std::int64_t> ended_{0};
    std::atomic<std::int64_t> stalls_{0};
    TransferTuner tuner_;
};

}  // namespace pixhaul::worker
