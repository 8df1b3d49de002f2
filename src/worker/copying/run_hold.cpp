#include "worker/copying/run_hold.h"

namespace pixhaul::worker {

bool RunHold::pause() {
    std::lock_guard lock(mu_);
    if (held_ || ended_) return false;
    held_ = true;
    heldSince_ = Clock::now();
    return true;
}

bool RunHold::resume() {
    {
        std::lock_guard lock(mu_);
        if (!releaseLocked()) return false;
    }
    released_.notify_all();
    return true;
}

void RunHold::end() {
    {
        std::lock_guard lock(mu_);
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
    std::lock_guard lock(mu_);
    return held_;
}

bool RunHold::wait() const {
    std::unique_lock lock(mu_);
    if (!held_) return false;
    released_.wait(lock, [&] { return !held_; });
    return true;
}

RunHold::Clock::time_point RunHold::runTime(Clock::time_point now) const {
    std::lock_guard lock(mu_);
    Clock::duration held = heldBefore_;
    if (held_ && now > heldSince_) held += now - heldSince_;
    return now - held;
}

}  // namespace pixhaul::worker
