#include "ui/app_run_types.h"

namespace pixhaul::ui {

runTicket runControl::begin(std::function<void()> cancel) {
    auto run = std::make_shared<runSignal>();
    std::lock_guard lock(mu);
    cancel_ = std::move(cancel);
    done_ = run;
    copied_ = 0;
    total_ = 0;
    return run;
}

void runControl::end(const runTicket& run) {
    if (run) run->done.close();
    std::lock_guard lock(mu);
    if (done_ != run) return;  // a newer run has begun: it stays in charge
    cancel_ = nullptr;
    done_ = nullptr;
}

void runControl::setCounts(std::int64_t copied, std::int64_t total) {
    std::lock_guard lock(mu);
    copied_ = copied;
    total_ = total;
}

runControl::countPair runControl::counts() {
    std::lock_guard lock(mu);
    return {copied_, total_};
}

void runControl::stop() {
    std::lock_guard lock(mu);
    if (cancel_) cancel_();
}

bool runControl::active() {
    std::lock_guard lock(mu);
    return done_ != nullptr;
}

bool runControl::stopAndWait(std::chrono::milliseconds limit) {
    std::function<void()> cancel;
    runTicket done;
    {
        std::lock_guard lock(mu);
        cancel = cancel_;
        done = done_;
    }
    if (!done) return true;
    if (cancel) cancel();
    return done->done.receiveFor(limit).status != worker::RecvStatus::TimedOut;
}

}  // namespace pixhaul::ui
