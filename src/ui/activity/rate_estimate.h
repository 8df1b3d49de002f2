#pragma once
// RateEstimate: the copy speed and the time left, from the run's progress reports. The rate
// is smoothed (an exponential average over about eight seconds of samples taken at least
// half a second apart), shown only once bytes have flowed for a few seconds, and its words
// change at most once a second and in coarse steps, so the count line never jumps about.
//
// The clock is the caller's: every sample carries its own time, so tests need not wait.
//
// Thread-safety: none; one estimate per run, used on the UI thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pixhaul::ui {

class RateEstimate {
  public:
    using Clock = std::chrono::steady_clock;

    // Forgets everything: a new run starts.
    void reset();
    // A report: `doneBytes` of `totalBytes` at `now`.
    void add(Clock::time_point now, std::int64_t doneBytes, std::int64_t totalBytes);
    // "12 MB/s · about 3 min left", or empty while there is not enough to go by.
    const std::string& text() const { return text_; }

  private:
    std::string wordsAt(std::int64_t doneBytes, std::int64_t totalBytes) const;

    std::optional<Clock::time_point> firstFlow_;  // the first sample after bytes began to flow
    std::optional<Clock::time_point> lastSample_;
    std::optional<Clock::time_point> lastWords_;
    std::int64_t lastBytes_ = 0;
    double rate_ = 0;  // bytes per second, smoothed
    bool rated_ = false;
    std::string text_;
};

// "about 45 s left", "about 3 min left", "about 1 h 20 min left": seconds rounded up to 5
// under a minute, minutes rounded up under an hour, then hours and 10-minute steps.
std::string timeLeftText(double seconds);
// "850 KB/s", "12.5 MB/s": the byte wording of a rate.
std::string speedText(double bytesPerSecond);

}  // namespace pixhaul::ui
