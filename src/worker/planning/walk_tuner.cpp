#include "worker/planning/walk_tuner.h"

#include <algorithm>

namespace pixhaul::worker {

namespace {

using Seconds = std::chrono::duration<double>;

// A step up pays when the answers per second grow by at least this share of the step's own
// growth (doubling must give 1.2 times the answers: a read in flight more costs a waiting
// thread, little else)...
constexpr double kShareOfIdeal = 0.2;
// ...and never by less than the noise of a window. A step down costs nothing while the
// answers fall by less than this share of the step, or than the noise.
constexpr double kShareOfCut = 0.4;
constexpr double kNoise = 1.05;
// Answers a window waits for, per read in flight, to count them without much noise.
constexpr std::int64_t kAnswersPerRead = 8;
// Windows held at one limit before the next probe.
constexpr int kQuietBeforeProbe = 8;

}  // namespace

WalkTuner::WalkTuner(const WalkTunerLimits& limits)
    : limits_(limits), limit_(std::clamp(limits.start, limits.least, limits.most)) {}

bool WalkTuner::observe(std::chrono::steady_clock::duration at, const WalkTotals& totals) {
    const auto elapsed = at - windowStart_;
    if (elapsed < limits_.window) return false;
    if (totals.answers - atStart_.answers < kAnswersPerRead * limit_ && elapsed < limits_.longest)
        return false;
    const int was = limit_;
    const double rate =
        static_cast<double>(totals.answers - atStart_.answers) / Seconds(elapsed).count();
    windowStart_ = at;
    atStart_ = totals;
    // Nothing answered: nothing learnt (a hung read is the give-up rule's business).
    if (rate <= 0) return false;
    decide(rate);
    return limit_ != was;
}

void WalkTuner::decide(double rate) {
    if (judging_) {
        judge(rate);
        return;
    }
    if (slowStart_) {
        step(rate, true);
        return;
    }
    if (++quietWindows_ < kQuietBeforeProbe) return;
    step(rate, nextProbeUp_);
    nextProbeUp_ = !nextProbeUp_;
}

void WalkTuner::judge(double rate) {
    judging_ = false;
    if (stepUp_) {
        const double ideal = static_cast<double>(limit_ - before_) / before_;
        if (rate >= rateBefore_ * std::max(kNoise, 1 + kShareOfIdeal * ideal)) {
            step(rate, true);
            return;
        }
    } else if (rate >= rateBefore_ * std::min(1 / kNoise, 1 - kShareOfCut * cutShare())) {
        // The reads taken away were only waiting: fewer still, perhaps.
        step(rate, false);
        return;
    }
    // The step did not pay: back to where it was, and slow start is over.
    setLimit(before_);
    slowStart_ = false;
    quietWindows_ = 0;
}

double WalkTuner::cutShare() const { return static_cast<double>(before_ - limit_) / before_; }

void WalkTuner::step(double rate, bool up) {
    quietWindows_ = 0;
    before_ = limit_;
    rateBefore_ = rate;
    const int by = slowStart_ ? limit_ : std::max(1, limit_ / 4);
    setLimit(up ? limit_ + by : limit_ - by);
    stepUp_ = up;
    judging_ = limit_ != before_;
    if (!judging_) slowStart_ = false;  // at a bound: nothing to try that way
}

void WalkTuner::setLimit(int n) { limit_ = std::clamp(n, limits_.least, limits_.most); }

}  // namespace pixhaul::worker
