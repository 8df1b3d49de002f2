/*
 * A latch: raise sets the flag under the mutex before waking everybody, so a wait that begins
 * later returns at once.
 */
#include "ui/drive/pending_check.h"

namespace pixhaul::ui {

void doneSignal::raise() {
    {
        std::lock_guard lock(mu_);
        raised_ = true;
    }
    cv_.notify_all();
}

void doneSignal::wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return raised_; });
}

bool doneSignal::raised() {
    std::lock_guard lock(mu_);
    return raised_;
}

}  // namespace pixhaul::ui
