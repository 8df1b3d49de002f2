#pragma once
// RateEstimate: the copy speed and the time left, from the run's progress reports.
//
// The speed is the bytes' rate, smoothed (an exponential average over about eight seconds
// of samples taken at least half a second apart). The time left comes from a model that
// counts files as well as bytes: each interval between samples is taken to have cost a
// time per file ended plus a time per byte written, both fitted to the recent intervals
// (least squares, older intervals weighing less). Thousands of small files from a mount
// with latency cost mostly per file, large files mostly per byte; a rate of bytes alone
// taken from the small files would give the large ones hours. Where the intervals cannot
// tell the two costs apart (so far every file was alike) and what is left is unlike what
// was seen, no time left is given rather than a guess.
//
// Nothing is shown until work has flowed for a few seconds, and the words change at most
// once a second and in coarse steps, so the count line never jumps about. The clock is the
// caller's: every sample carries its own time, so tests need not wait. A pause by the user
// is no slowness: the time between `hold` and `release` is left out of every interval, and
// reports that come meanwhile count for the first interval after it.
//
// Thread-safety: none; one estimate per run, used on the UI thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "worker/base/catalog.h"

namespace pixhaul::ui {

class RateEstimate {
  public:
    using Clock = std::chrono::steady_clock;

    // Forgets everything: a new run starts.
    void reset();
    // A report at `now`.
    void add(Clock::time_point now, const worker::Progress& report);
    // The run is held from `now`, and goes on from `now`; a second hold or release is none.
    void hold(Clock::time_point now);
    void release(Clock::time_point now);
    // "12 MB/s · about 3 min left", the speed alone while the time left is unknown, or empty
    // while there is not enough to go by.
    const std::string& text() const { return text_; }
    // The time left, in seconds, as the words last gave it; none while they give none.
    std::optional<double> secondsLeft() const { return shownLeft_; }

  private:
    // Least-squares sums of the intervals: files ended (f), megabytes written (b), seconds
    // taken (t); each weighs less the older it is.
    struct Sums {
        double ff = 0, fb = 0, bb = 0, ft = 0, bt = 0;
        void fade(double factor);
        void add(double files, double megabytes, double seconds);
    };
    void addInterval(double seconds, std::int64_t files, std::int64_t bytes);
    std::optional<double> timeLeft(const worker::Progress& report) const;
    std::string wordsAt(const worker::Progress& report);

    std::optional<Clock::time_point> heldSince_;  // while the run is held
    std::optional<Clock::time_point> firstFlow_;  // the first sample after work began to flow
    std::optional<Clock::time_point> lastSample_;
    std::optional<Clock::time_point> lastWords_;
    std::int64_t lastFiles_ = 0;
    std::int64_t lastBytes_ = 0;
    double rate_ = 0;  // bytes per second, smoothed
    bool rated_ = false;
    Sums sums_;
    std::optional<double> shownLeft_;
    std::string text_;
};

// "about 45 s left", "about 3 min left", "about 1 h 20 min left": seconds rounded up to 5
// under a minute, minutes rounded up under an hour, then hours and 10-minute steps.
std::string timeLeftText(double seconds);
// "850 KB/s", "12.5 MB/s": the byte wording of a rate.
std::string speedText(double bytesPerSecond);

}  // namespace pixhaul::ui
