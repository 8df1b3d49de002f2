#pragma once
// How many reads of the filespace the walk keeps in flight, found as it goes: start at
// `start` and double while the answers per second keep growing (slow start); then, now and
// then, probe one step up or one step down in turn. A step up stays only when more answers
// come back for it; a step down stays when no fewer come back, since the reads it took away
// were only waiting in the filespace's queue. On a network filespace each listing mostly
// waits, and more in flight overlap their waits, up to what the filespace serves at once.
//
// A pure unit: it sees only the walk's running totals and the time, never a thread or a
// file.
//
// Thread-safety: none; one owner calls it.

#include <chrono>
#include <cstdint>

namespace pixhaul::worker {

struct WalkTunerLimits {
    int start = 16;  // in flight before anything is measured
    int least = 1;
    int most = 64;
    // A window of measurement lasts at least `window` and until a few answers for each read
    // in flight have come back, or `longest` has passed.
    std::chrono::milliseconds window{100};
    std::chrono::milliseconds longest{1000};
};

// The walk's totals since it began.
struct WalkTotals {
    std::int64_t answers = 0;  // calls of the filespace answered
};

class WalkTuner {
  public:
    explicit WalkTuner(const WalkTunerLimits& limits);

    int limit() const { return limit_; }

    // The totals at `at` (time since the walk began, never going back). True when the
    // limit changed.
    bool observe(std::chrono::steady_clock::duration at, const WalkTotals& totals);

  private:
    void decide(double rate);
    void judge(double rate);
    void step(double rate, bool up);
    double cutShare() const;  // of the step down under judgement
    void setLimit(int n);

    const WalkTunerLimits limits_;
    int limit_;
    bool slowStart_ = true;
    // The step last taken, judged by the next window: which way, the limit to go back to
    // and the answers per second it gave.
    bool judging_ = false;
    bool stepUp_ = true;
    int before_ = 0;
    double rateBefore_ = 0;
    int quietWindows_ = 0;      // windows since the last step, while holding
    bool nextProbeUp_ = false;  // probes go down and up in turn

    std::chrono::steady_clock::duration windowStart_{};
    WalkTotals atStart_;
};

}  // namespace pixhaul::worker
