/*
 * Keeps a hold that threads can sleep on and sums the time spent in it, so that the run's clock
 * can leave that time out.
 */
#include "worker/copying/run_hold.h"

namespace pixhaul::worker {

bool RunHold::pause() {
    MutexLock lock(mu_);
    if (held_ || ended_) return false;
    held_ = true;
    heldSince_ = Clock::now();
    return true;
}

bool RunHold::resume() {
    {
        MutexLock lock(mu_);
        if (!releaseLocked()) return false;
    }
    released_.notify_all();
    return true;
}

void RunHold::end() {
    {
        MutexLock lock(mu_);
        ended_ = true;
        releaseLocked();
    }
    released_.notify_all();
}

bool RunHold::releaseLocked() {
    if (!held_) return false;
    held_ = false;
    heldBefore_ += Clock::now() - heldSince_;
    return true;
}

bool RunHold::held() const {
    MutexLock lock(mu_);
    return held_;
}

// The answer tells a caller that time has passed and what it read before may be old.
bool RunHold::wait() const {
    MutexLock lock(mu_);
    if (!held_) return false;
    while (held_) lock.wait(released_);
    return true;
}

RunHold::Clock::time_point RunHold::runTime(Clock::time_point now) const {
    MutexLock lock(mu_);
    Clock::duration held = heldBefore_;
    // With 2 s of earlier holds and one begun at 10 s, 13 s and 14 s both give 8 s.
    if (held_ && now > heldSince_) held += now - heldSince_;
    return now - held;
}

}  // namespace pixhaul::worker
