/*
 * Hands events from many telling threads to one reader through a mutex-guarded queue, or straight
 * to the tap on the teller's thread, and lets the reader drain what was queued before the close.
 */
#include "worker/copying/run_events.h"

#include <utility>

namespace pixhaul::worker {

void RunEvents::send(RunEvent event) {
    if (tap_) {
        tap_(event);
        return;
    }
    MutexLock lock(mu_);
    if (std::holds_alternative<Progress>(event) && !queued_.empty() &&
        std::holds_alternative<Progress>(queued_.back())) {
        queued_.back() = std::move(event);  // the newer counts say all the older did
        return;
    }
    while (!closed_ && queued_.size() >= room_) lock.wait(roomMade_);
    if (!closed_) pushLocked(std::move(event));
}

void RunEvents::tell(RunEvent event) {
    if (tap_) {
        tap_(event);
        return;
    }
    MutexLock lock(mu_);
    if (!closed_) pushLocked(std::move(event));
}

void RunEvents::pushLocked(RunEvent event) {
    queued_.push_back(std::move(event));
    // A size of one means the queue was empty, the one state in which the reader sleeps.
    if (queued_.size() == 1) arrived_.notify_one();
}

std::optional<RunEvent> RunEvents::next() {
    MutexLock lock(mu_);
    while (!closed_ && queued_.empty()) lock.wait(arrived_);
    if (queued_.empty()) return std::nullopt;
    std::optional<RunEvent> event(std::move(queued_.front()));
    // The lock is held until return, so a woken sender sees the pop; after tell overfilled the
    // queue it may wait again.
    if (queued_.size() >= room_) roomMade_.notify_all();  // senders may wait for this room
    queued_.pop_front();
    return event;
}

void RunEvents::close() {
    MutexLock lock(mu_);
    closed_ = true;
    arrived_.notify_all();
    roomMade_.notify_all();
}

}  // namespace pixhaul::worker
