#include "ui/activity/rate_estimate.h"

#include <algorithm>
#include <cmath>

#include "worker/base/bytes.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;

// Samples closer together than this are folded into the next one: reports come every
// 100 ms, and single reports are too noisy to go by.
constexpr auto kSampleGap = 500ms;
// The speed's smoothing: a change of speed shows fully after about this long.
constexpr double kSmoothingSeconds = 8.0;
// The time-left model's memory: an interval this old weighs about a third of a new one.
constexpr double kModelMemorySeconds = 20.0;
// The intervals tell the cost per file from the cost per byte only when they differ enough
// in their mix of files and bytes: then the fit's determinant is at least this share of
// what it would be for wholly unlike intervals.
constexpr double kTellApart = 0.1;
// Where they cannot, the time left lies between all of the cost being per file and all of
// it per byte. Given only while what is left is at most this many times larger or smaller
// per file than what was seen: the middle of the two is then within a factor of two of
// either.
constexpr double kAlikeMix = 4.0;
// Before any file has ended, the files left must hold this many seconds of bytes each on
// average for their bytes alone to give the time left.
constexpr double kBytesOnlyFile = 1.0;
// Work must have flowed this long before anything is shown.
constexpr auto kWarmUp = 3s;
// The words change at most this often.
constexpr auto kWordsGap = 1s;
constexpr double kMegabyte = 1e6;

double secondsOf(RateEstimate::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

void RateEstimate::Sums::fade(double factor) {
    ff *= factor;
    fb *= factor;
    bb *= factor;
    ft *= factor;
    bt *= factor;
}

void RateEstimate::Sums::add(double files, double megabytes, double seconds) {
    ff += files * files;
    fb += files * megabytes;
    bb += megabytes * megabytes;
    ft += files * seconds;
    bt += megabytes * seconds;
}

void RateEstimate::reset() { *this = RateEstimate{}; }

void RateEstimate::hold(Clock::time_point now) {
    if (!heldSince_) heldSince_ = now;
}

void RateEstimate::release(Clock::time_point now) {
    if (!heldSince_) return;
    const Clock::duration held = now - *heldSince_;
    heldSince_.reset();
    // The clock's marks move on by the time held, as if it never passed.
    for (std::optional<Clock::time_point>* mark : {&firstFlow_, &lastSample_, &lastWords_})
        if (*mark) **mark += held;
}

void RateEstimate::add(Clock::time_point now, const worker::Progress& report) {
    if (heldSince_) return;
    if (!lastSample_) {
        lastSample_ = now;
        lastFiles_ = report.DoneFiles;
        lastBytes_ = report.DoneBytes;
        return;
    }
    if (now - *lastSample_ < kSampleGap) return;
    // Bytes of a file that failed are taken back: they count as none written.
    const std::int64_t moved = std::max<std::int64_t>(report.DoneBytes - lastBytes_, 0);
    const std::int64_t ended = std::max<std::int64_t>(report.DoneFiles - lastFiles_, 0);
    const double dt = secondsOf(now - *lastSample_);
    const Clock::time_point previous = *lastSample_;
    lastSample_ = now;
    lastBytes_ = report.DoneBytes;
    lastFiles_ = report.DoneFiles;
    if (moved == 0 && ended == 0 && !firstFlow_) return;  // nothing flows yet (opening files)
    if (!firstFlow_) firstFlow_ = previous;
    const double sample = static_cast<double>(moved) / dt;
    if (!rated_) {
        rate_ = sample;
        rated_ = true;
    } else {
        rate_ += (1.0 - std::exp(-dt / kSmoothingSeconds)) * (sample - rate_);
    }
    addInterval(dt, ended, moved);
    if (now - *firstFlow_ < kWarmUp) return;
    if (lastWords_ && now - *lastWords_ < kWordsGap) return;
    lastWords_ = now;
    text_ = wordsAt(report);
}

void RateEstimate::addInterval(double seconds, std::int64_t files, std::int64_t bytes) {
    sums_.fade(std::exp(-seconds / kModelMemorySeconds));
    sums_.add(static_cast<double>(files), static_cast<double>(bytes) / kMegabyte, seconds);
}

std::optional<double> RateEstimate::timeLeft(const worker::Progress& report) const {
    const auto files =
        static_cast<double>(std::max<std::int64_t>(report.TotalFiles - report.DoneFiles, 0));
    const double megabytes =
        static_cast<double>(std::max<std::int64_t>(report.TotalBytes - report.DoneBytes, 0)) /
        kMegabyte;
    if (files == 0 && megabytes == 0) return 0.0;
    const Sums& s = sums_;
    if (s.ff > 0 && s.bb > 0) {
        const double det = s.ff * s.bb - s.fb * s.fb;
        if (det > kTellApart * s.ff * s.bb) {
            double perFile = (s.ft * s.bb - s.bt * s.fb) / det;
            double perMegabyte = (s.bt * s.ff - s.ft * s.fb) / det;
            if (perFile < 0) {
                perFile = 0;
                perMegabyte = s.bt / s.bb;
            } else if (perMegabyte < 0) {
                perMegabyte = 0;
                perFile = s.ft / s.ff;
            }
            return perFile * files + perMegabyte * megabytes;
        }
        // Every interval was alike: only the cost of a file of the mix seen is known.
        const double seenMix = s.fb / s.ff;  // megabytes per file
        const double leftMix = files > 0 ? megabytes / files : 0;
        if (seenMix <= 0 || leftMix <= 0) return std::nullopt;
        const double unlike = std::max(leftMix / seenMix, seenMix / leftMix);
        if (unlike > kAlikeMix) return std::nullopt;
        return files * (s.ft / s.ff) * std::sqrt(leftMix / seenMix);
    }
    // Only bytes have flowed so far (files too large to end often): a time per byte, which
    // says nothing of what each file costs besides its bytes. Given only while the files
    // left are large enough on average for that to be small beside their bytes.
    if (s.bb > 0) {
        const double perMegabyte = s.bt / s.bb;
        if (files > 0 && perMegabyte * megabytes / files < kBytesOnlyFile) return std::nullopt;
        return perMegabyte * megabytes;
    }
    // Only files have ended, without bytes (all of them already there).
    if (s.ff > 0) return s.ft / s.ff * files;
    return std::nullopt;
}

std::string RateEstimate::wordsAt(const worker::Progress& report) {
    shownLeft_ = timeLeft(report);
    if (rate_ < 1.0) {
        shownLeft_.reset();
        return {};
    }
    std::string words = speedText(rate_);
    if (shownLeft_) words += " \u00b7 " + timeLeftText(*shownLeft_);
    return words;
}

std::string timeLeftText(double seconds) {
    if (!(seconds >= 0)) seconds = 0;
    if (seconds < 60) {
        const auto s = static_cast<std::int64_t>(std::max(5.0, std::ceil(seconds / 5) * 5));
        if (s < 60) return "about " + worker::grouped(s) + " s left";
    }
    const auto minutes = static_cast<std::int64_t>(std::ceil(seconds / 60));
    if (minutes < 60) return "about " + worker::grouped(minutes) + " min left";
    const auto tens = static_cast<std::int64_t>(std::ceil(seconds / 600));  // 10-minute steps
    const std::int64_t h = tens / 6, m = (tens % 6) * 10;
    return "about " + worker::grouped(h) + " h" + (m > 0 ? " " + worker::grouped(m) + " min" : "") +
           " left";
}

std::string speedText(double bytesPerSecond) {
    return worker::FormatBytes(static_cast<std::int64_t>(std::llround(bytesPerSecond))) + "/s";
}

}  // namespace pixhaul::ui
