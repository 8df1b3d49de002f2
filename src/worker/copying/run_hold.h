#pragma once
// The hold of a paused run: while it holds, no new call on the filespace is made (every
// watched call waits before it starts, see filespace_watch.h, and so does each copy before
// its next chunk and each copying thread before its next file), and the run's clock stands
// still, so that nothing is given up as stalled or tuned for time spent paused. A stop ends
// the hold for good.
//
// Thread-safety: every member from any thread; `mu_` is a leaf lock.

#include <chrono>
#include <condition_variable>

#include "worker/base/mutex.h"

namespace pixhaul::worker {

class RunHold {
  public:
    using Clock = std::chrono::steady_clock;

    // True when the hold changed (a held run, or one that has ended its hold, stays as it is).
    bool pause();
    bool resume();
    // Ends the hold for good: a stop must reach whatever waits in it.
    void end();
    bool held() const;
    // Waits while the run is held; true when it waited.
    bool wait() const;
    // `now` on the run's clock: the time held so far left out.
    Clock::time_point runTime(Clock::time_point now) const;

  private:
    // False when the run was not held.
    bool releaseLocked() REQUIRES(mu_);

    mutable Mutex mu_;
    mutable std::condition_variable released_;
    bool held_ GUARDED_BY(mu_) = false;
    bool ended_ GUARDED_BY(mu_) = false;
    Clock::time_point heldSince_ GUARDED_BY(mu_){};
    Clock::duration heldBefore_ GUARDED_BY(mu_){0};  // of the holds that ended
};

}  // namespace pixhaul::worker
