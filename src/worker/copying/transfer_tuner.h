#pragma once
// How many copies to keep in flight, found while the run goes, the way a transport protocol
// finds its window: start small, double while the bytes per second keep growing (slow
// start), then probe one step up now and then and keep the step only when it pays (a step
// that does not pay goes back), and halve at once when the filespace starts to stall. On a
// network filespace each copy mostly waits, and more in flight overlap their waits; on a
// local disk more copies only cost CPU, so the count stays small there: when the program
// already keeps the machine's processors busy, no step up is tried (copies bound by the
// processor, not by waiting, gain nothing from company and cost more system time). The chunk pump
// keeps one per large file, with limits of its own, for the reads that file keeps in flight.
//
// A pure unit: it sees only the run's running totals and the time, never a thread or a
// file.
//
// Thread-safety: none; one owner calls it.

#include <chrono>
#include <cstdint>

namespace pixhaul::worker {

// A run passes its own figures (kTransfers, kMostTransfers in run.h).
struct TunerLimits {
    int start = 4;  // in flight before anything is measured
    int least = 1;
    int most = 48;
    // A window of measurement lasts at least `window`, and until each copy in flight has
    // ended about once or `longest` has passed (large files).
    std::chrono::milliseconds window{100};
    std::chrono::milliseconds longest{1000};
    // The processors the machine has; 0: the processor's load is not looked at.
    int processors = 0;
};

// The run's totals since it began.
struct TunerTotals {
    std::int64_t bytes = 0;   // bytes written
    std::int64_t ended = 0;   // copies ended, whatever their end
    std::int64_t stalls = 0;  // copies the filespace kept waiting far longer than usual
    // The program's processor time (all threads) since the run began; looked at when
    // `processors` is set.
    std::chrono::nanoseconds processorTime{0};
};

class TransferTuner {
  public:
    explicit TransferTuner(const TunerLimits& limits);

    int limit() const { return limit_; }

    // The totals at `at` (time since the phase began, never going back). True when the
    // limit changed.
    bool observe(std::chrono::steady_clock::duration at, const TunerTotals& totals);

  private:
    void decide(double rate, bool processorsBusy);
    void grow(double rate);
    void setLimit(int n);

    const TunerLimits limits_;
    int limit_;
    bool slowStart_ = true;
    // The step last taken up, judged by the next window: the limit to go back to and the
    // rate it gave.
    bool judging_ = false;
    int before_ = 0;
    double rateBefore_ = 0;
    int quietWindows_ = 0;  // windows since the last step, while holding

    std::chrono::steady_clock::duration windowStart_{};
    TunerTotals atStart_;
};

}  // namespace pixhaul::worker
