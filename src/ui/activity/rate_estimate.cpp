#include "ui/activity/rate_estimate.h"

#include <algorithm>
#include <cmath>

#include "worker/base/bytes.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;

// Samples closer together than this are folded into the next one: reports come every
// 100 ms, and single reports are too noisy to go by.
constexpr auto kSampleGap = 500ms;
// The smoothing's time constant: a change of speed shows fully after about this long.
constexpr double kSmoothingSeconds = 8.0;
// Bytes must have flowed this long before any estimate is shown.
constexpr auto kWarmUp = 3s;
// The words change at most this often.
constexpr auto kWordsGap = 1s;

double secondsOf(RateEstimate::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

void RateEstimate::reset() { *this = RateEstimate{}; }

void RateEstimate::add(Clock::time_point now, std::int64_t doneBytes, std::int64_t totalBytes) {
    if (!lastSample_) {
        lastSample_ = now;
        lastBytes_ = doneBytes;
        return;
    }
    if (now - *lastSample_ < kSampleGap) return;
    const std::int64_t moved = doneBytes - lastBytes_;
    const double dt = secondsOf(now - *lastSample_);
    const Clock::time_point previous = *lastSample_;
    lastSample_ = now;
    lastBytes_ = doneBytes;
    if (moved <= 0 && !firstFlow_) return;  // nothing flows yet (still opening files)
    if (!firstFlow_) firstFlow_ = previous;
    const double sample = static_cast<double>(std::max<std::int64_t>(moved, 0)) / dt;
    if (!rated_) {
        rate_ = sample;
        rated_ = true;
    } else {
        const double weight = 1.0 - std::exp(-dt / kSmoothingSeconds);
        rate_ += weight * (sample - rate_);
    }
    if (now - *firstFlow_ < kWarmUp) return;
    if (lastWords_ && now - *lastWords_ < kWordsGap) return;
    lastWords_ = now;
    text_ = wordsAt(doneBytes, totalBytes);
}

std::string RateEstimate::wordsAt(std::int64_t doneBytes, std::int64_t totalBytes) const {
    if (rate_ < 1.0) return {};
    const double left = static_cast<double>(std::max<std::int64_t>(totalBytes - doneBytes, 0));
    return speedText(rate_) + " \u00b7 " + timeLeftText(left / rate_);
}

std::string timeLeftText(double seconds) {
    if (!(seconds >= 0)) seconds = 0;
    if (seconds < 60) {
        const auto s = static_cast<std::int64_t>(std::max(5.0, std::ceil(seconds / 5) * 5));
        if (s < 60) return "about " + std::to_string(s) + " s left";
    }
    const auto minutes = static_cast<std::int64_t>(std::ceil(seconds / 60));
    if (minutes < 60) return "about " + std::to_string(minutes) + " min left";
    const auto tens = static_cast<std::int64_t>(std::ceil(seconds / 600));  // 10-minute steps
    const std::int64_t h = tens / 6, m = (tens % 6) * 10;
    return "about " + std::to_string(h) + " h" + (m > 0 ? " " + std::to_string(m) + " min" : "") +
           " left";
}

std::string speedText(double bytesPerSecond) {
    return worker::FormatBytes(static_cast<std::int64_t>(std::llround(bytesPerSecond))) + "/s";
}

}  // namespace pixhaul::ui
