#include "worker/copying/transfer_tuner.h"

#include <algorithm>

namespace pixhaul::worker {

namespace {

using Seconds = std::chrono::duration<double>;

// A step up pays when the rate grows by at least this share of the step's own growth (40%
// of the ideal: doubling must give 1.4 times the bytes per second)...
constexpr double kShareOfIdeal = 0.4;
// ...and never by less than the noise of a window.
constexpr double kLeastGain = 1.05;
// Windows held at one limit before the next step up is tried.
constexpr int kQuietBeforeProbe = 8;
// The share of all the machine's processor time the program used over a window above
// which it counts as busy.
constexpr double kBusyShare = 0.7;

}  // namespace

TransferTuner::TransferTuner(const TunerLimits& limits)
    : limits_(limits), limit_(std::clamp(limits.start, limits.least, limits.most)) {}

bool TransferTuner::observe(std::chrono::steady_clock::duration at, const TunerTotals& totals) {
    const int was = limit_;
    if (totals.stalls > atStart_.stalls) {
        // The filespace is keeping copies waiting: fewer in flight at once.
        setLimit(limit_ / 2);
        slowStart_ = false;
        judging_ = false;
        quietWindows_ = 0;
        windowStart_ = at;
        atStart_ = totals;
        return limit_ != was;
    }
    const auto elapsed = at - windowStart_;
    if (elapsed < limits_.window) return false;
    if (totals.ended - atStart_.ended < limit_ && elapsed < limits_.longest) return false;
    const double seconds = Seconds(elapsed).count();
    const double rate = static_cast<double>(totals.bytes - atStart_.bytes) / seconds;
    const double used = Seconds(totals.processorTime - atStart_.processorTime).count();
    const bool busy = limits_.processors > 0 && used >= kBusyShare * limits_.processors * seconds;
    windowStart_ = at;
    atStart_ = totals;
    // Nothing written (files already there, or every copy waiting): nothing learnt.
    if (rate <= 0) return false;
    decide(rate, busy);
    return limit_ != was;
}

void TransferTuner::decide(double rate, bool processorsBusy) {
    if (judging_) {
        judging_ = false;
        const double ideal = static_cast<double>(limit_ - before_) / before_;
        const double needed = std::max(kLeastGain, 1 + kShareOfIdeal * ideal);
        if (rate >= rateBefore_ * needed) {
            grow(rate);
            return;
        }
        // More in flight did not pay: back to where it was, and slow start is over.
        setLimit(before_);
        slowStart_ = false;
        quietWindows_ = 0;
        return;
    }
    if (processorsBusy) {
        // More copies would only queue for the processors: hold, and slow start is over.
        slowStart_ = false;
        quietWindows_ = 0;
        return;
    }
    if (slowStart_ || ++quietWindows_ >= kQuietBeforeProbe) grow(rate);
}

void TransferTuner::grow(double rate) {
    quietWindows_ = 0;
    if (limit_ >= limits_.most) return;
    before_ = limit_;
    rateBefore_ = rate;
    setLimit(slowStart_ ? limit_ * 2 : limit_ + std::max(1, limit_ / 4));
    judging_ = limit_ != before_;
}

void TransferTuner::setLimit(int n) { limit_ = std::clamp(n, limits_.least, limits_.most); }

}  // namespace pixhaul::worker
