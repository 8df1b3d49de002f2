#include "worker/copying/run_events.h"

#include <utility>

namespace pixhaul::worker {

void RunEvents::send(RunEvent event) {
    if (tap_) {
        tap_(event);
        return;
    }
    std::unique_lock lock(mu_);
    if (std::holds_alternative<Progress>(event) && !queued_.empty() &&
        std::holds_alternative<Progress>(queued_.back())) {
        queued_.back() = std::move(event);  // the newer counts say all the older did
        return;
    }
    changed_.wait(lock, [&] { return closed_ || queued_.size() < room_; });
    if (closed_) return;
    queued_.push_back(std::move(event));
    changed_.notify_all();
}

void RunEvents::tell(RunEvent event) {
    if (tap_) {
        tap_(event);
        return;
    }
    std::lock_guard lock(mu_);
    if (closed_) return;
    queued_.push_back(std::move(event));
    changed_.notify_all();
}

std::optional<RunEvent> RunEvents::next() {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return closed_ || !queued_.empty(); });
    if (queued_.empty()) return std::nullopt;
    std::optional<RunEvent> event(std::move(queued_.front()));
    queued_.pop_front();
    changed_.notify_all();  // room for a waiting sender
    return event;
}

void RunEvents::close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    changed_.notify_all();
}

}  // namespace pixhaul::worker
