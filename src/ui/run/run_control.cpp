/*
 * Keeps the current run's cancel operation, ticket and last report together under one mutex.
 * Beginning a run replaces all three; ending it signals the ticket first and then clears the first
 * two, so the last report stays readable until the next run begins.
 */
#include "ui/run/run_control.h"

#include <utility>

namespace pixhaul::ui {

void RunTicket::end() {
    // A promise can be set only once and throws on a second try, so the exchange lets just the
    // first caller through.
    if (!endedOnce_.exchange(true)) end_.set_value();
}

bool RunTicket::ended() const { return waitFor(std::chrono::milliseconds(0)); }

bool RunTicket::waitFor(std::chrono::milliseconds limit) const {
    return done_.wait_for(limit) == std::future_status::ready;
}

std::shared_ptr<RunTicket> runControl::begin(std::function<void()> cancel) {
    auto run = std::make_shared<RunTicket>();
    worker::MutexLock lock(mu);
    cancel_ = std::move(cancel);
    done_ = run;
    last_ = {};
    return run;
}

void runControl::end(const std::shared_ptr<RunTicket>& run) {
    if (run) run->end();
    worker::MutexLock lock(mu);
    if (done_ != run) return;  // a newer run has begun: it stays in charge
    cancel_ = nullptr;
    done_ = nullptr;
}

void runControl::setReport(const worker::Progress& report) {
    worker::MutexLock lock(mu);
    last_ = report;
}

worker::Progress runControl::lastReport() {
    worker::MutexLock lock(mu);
    return last_;
}

void runControl::stop() {
    worker::MutexLock lock(mu);
    if (cancel_) cancel_();
}

bool runControl::active() {
    worker::MutexLock lock(mu);
    return done_ != nullptr;
}

bool runControl::stopAndWait(std::chrono::milliseconds limit) {
    std::function<void()> cancel;
    std::shared_ptr<RunTicket> done;
    {
        worker::MutexLock lock(mu);
        // Copies are taken so that the cancel and the wait run without mu; held through the wait,
        // it would block the other members for up to `limit`.
        cancel = cancel_;
        done = done_;
    }
    if (!done) return true;
    if (cancel) cancel();
    return done->waitFor(limit);
}

}  // namespace pixhaul::ui
