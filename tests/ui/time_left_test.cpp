// The time left on real kinds of job, played by a small model of a mount with latency on a
// clock of the test's own: files copied eight at once, each costing three round trips of
// 20 ms besides its bytes, the bytes of the files in flight sharing the mount's bandwidth;
// reports as the engine sends them (every 100 ms while bytes flow, and after every file).
// From a tenth of the bytes on, the time left the count line gives is within a factor of
// two of the time the job really still takes, or it is not given; and it is given for most
// of the job.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/test_window.h"
#include "ui/activity/rate_estimate.h"
#include "ui/app/app.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {
namespace {

using namespace std::chrono_literals;
using Clock = RateEstimate::Clock;

constexpr std::int64_t kKB = 1000;
constexpr std::int64_t kMB = 1000 * kKB;

struct Report {
    Clock::duration at;
    worker::Progress progress;
};

struct Played {
    std::vector<Report> reports;
    Clock::duration end{};
};

// The mount: `transfers` files at once, `latency` of round trips per file before its bytes
// flow, `bandwidth` bytes per second shared by the files whose bytes flow.
struct Mount {
    int transfers = 8;
    Clock::duration latency = 3 * 20ms;
    double bandwidth = 100.0 * kMB;
};

Played play(const std::vector<std::int64_t>& sizes, const Mount& mount) {
    struct Slot {
        Clock::duration opening;
        double left;
    };
    constexpr Clock::duration kStep = 2ms;
    constexpr Clock::duration kReportGap = 100ms;
    const auto total = static_cast<std::int64_t>(sizes.size());
    std::int64_t totalBytes = 0;
    for (std::int64_t s : sizes) totalBytes += s;

    Played out;
    worker::Progress p{0, total, 0, 0, totalBytes};
    double flowed = 0;  // bytes written, finished files' and in flight
    std::deque<Slot> copies;
    std::size_t next = 0;
    Clock::duration now{};
    Clock::duration lastReport{};
    auto fill = [&] {
        while (static_cast<int>(copies.size()) < mount.transfers && next < sizes.size())
            copies.push_back({mount.latency, static_cast<double>(sizes[next++])});
    };
    fill();
    out.reports.push_back({now, p});
    while (!copies.empty()) {
        now += kStep;
        const double seconds = std::chrono::duration<double>(kStep).count();
        const auto flowing = std::count_if(copies.begin(), copies.end(),
                                           [](const Slot& s) { return s.opening <= 0ms; });
        int ended = 0;
        for (Slot& s : copies) {
            if (s.opening > 0ms) {
                s.opening -= kStep;
                continue;
            }
            const double bytes =
                std::min(s.left, mount.bandwidth * seconds / static_cast<double>(flowing));
            s.left -= bytes;
            flowed += bytes;
        }
        for (auto it = copies.begin(); it != copies.end();) {
            if (it->opening <= 0ms && it->left <= 0) {
                it = copies.erase(it);
                ++ended;
            } else {
                ++it;
            }
        }
        p.DoneBytes = static_cast<std::int64_t>(flowed);
        for (int i = 0; i < ended; ++i) {
            ++p.DoneFiles;
            out.reports.push_back({now, p});
            lastReport = now;
        }
        fill();
        if (now - lastReport >= kReportGap) {
            out.reports.push_back({now, p});
            lastReport = now;
        }
    }
    out.end = now;
    return out;
}

std::vector<std::int64_t> mixedJob(int bigEvery) {
    // 2,000 files of 200 KB and 8 of 300 MB; a big one after every `bigEvery` small ones,
    // or the big ones all first (0) or all last (-1).
    std::vector<std::int64_t> sizes;
    const std::vector<std::int64_t> big(8, 300 * kMB);
    if (bigEvery == 0) sizes = big;
    int bigsPlaced = 0;
    for (int i = 0; i < 2000; ++i) {
        sizes.push_back(200 * kKB);
        if (bigEvery > 0 && (i + 1) % bigEvery == 0 && bigsPlaced < 8) {
            sizes.push_back(300 * kMB);
            ++bigsPlaced;
        }
    }
    if (bigEvery < 0) sizes.insert(sizes.end(), big.begin(), big.end());
    return sizes;
}

struct Verdict {
    int checked = 0;
    int shown = 0;
    double checkedSeconds = 0;  // the job's time from a tenth of its bytes on
    double shownSeconds = 0;    // of that, the time with a time left given
    double worst = 1;           // how far off the worst time left was, as a factor
    std::string where = "none given";
};

// Plays the reports into an estimate and judges every time left it gives from a tenth of
// the bytes on, while at least a second is really left: within a factor of two, give or
// take the second by which the words may lag.
Verdict judge(const Played& played) {
    RateEstimate estimate;
    Verdict v;
    std::optional<Clock::duration> last;
    for (const Report& r : played.reports) {
        estimate.add(Clock::time_point(r.at), r.progress);
        if (r.progress.DoneBytes * 10 < r.progress.TotalBytes) continue;
        const double real = std::chrono::duration<double>(played.end - r.at).count();
        if (real < 1) continue;
        ++v.checked;
        const double since = last ? std::chrono::duration<double>(r.at - *last).count() : 0;
        last = r.at;
        v.checkedSeconds += since;
        const std::optional<double> left = estimate.secondsLeft();
        if (!left) continue;
        ++v.shown;
        v.shownSeconds += since;
        const double off = *left > real ? (*left - 1) / real : real / (*left + 1);
        if (off > v.worst || v.shown == 1) {
            v.worst = std::max(v.worst, off);
            v.where = "at " + std::to_string(std::chrono::duration<double>(r.at).count()) +
                      " s: " + std::to_string(*left) + " s left given, " + std::to_string(real) +
                      " s real";
        }
    }
    return v;
}

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(TimeLeft, OnAMixedJobFromALatencyMountItIsWithinAFactorOfTwoOrNotGiven) {
    struct Case {
        const char* name;
        int bigEvery;
        double givenAtLeast;  // share of the time from a tenth of the bytes on
    };
    // While the big files go first nothing tells yet what each small file after them will
    // cost: the time left waits for the first of them.
    for (const Case c : {Case{"the big files last", -1, 0.5}, Case{"the big files first", 0, 0.4},
                         Case{"a big file after every 250 small ones", 250, 0.5}}) {
        SCOPED_TRACE(c.name);
        const Played played = play(mixedJob(c.bigEvery), Mount{});
        const Verdict v = judge(played);
        ASSERT_GT(v.checked, 100);
        EXPECT_LE(v.worst, 2.0) << v.where << " (a job of " << secondsOf(played.end) << " s)";

        EXPECT_GE(v.shownSeconds, c.givenAtLeast * v.checkedSeconds)
            << "given for " << v.shownSeconds << " of " << v.checkedSeconds << " s only";
    }
}

TEST(TimeLeft, OneLargeFileIsGivenItsTimeFromItsBytesAlone) {
    const Played played = play({2000 * kMB}, Mount{});
    const Verdict v = judge(played);
    EXPECT_LE(v.worst, 1.5) << v.where;
    // Once the first few seconds have shown the rate, all the time.
    EXPECT_GE(v.shownSeconds, v.checkedSeconds - 3) << v.shownSeconds << " of " << v.checkedSeconds;
}

// Ten minutes paused halfway through are no slowness: after the pause the speed and the
// time left are what they would have been without it, though reports came while it held.
TEST(TimeLeft, APauseByTheUserIsNoSlowness) {
    const Played played = play({2000 * kMB}, Mount{});
    const std::size_t half = played.reports.size() / 2;
    ASSERT_GT(half, 10u);
    RateEstimate paused, unpaused;
    constexpr Clock::duration kHeld = 10min;
    for (std::size_t i = 0; i < played.reports.size(); ++i) {
        const Report& r = played.reports[i];
        const Clock::duration shift = i < half ? Clock::duration{} : kHeld;
        if (i == half) {
            const Clock::time_point held = Clock::time_point(r.at);
            paused.hold(held);
            paused.add(held + kHeld / 2, played.reports[i - 1].progress);  // told while held
            paused.release(held + kHeld);
        }
        paused.add(Clock::time_point(r.at + shift), r.progress);
        unpaused.add(Clock::time_point(r.at), r.progress);
        if (i < half) continue;
        SCOPED_TRACE("report " + std::to_string(i));
        ASSERT_EQ(paused.text(), unpaused.text());
        ASSERT_EQ(paused.secondsLeft(), unpaused.secondsLeft());
    }
    EXPECT_FALSE(unpaused.text().empty());
}

// The count line in the window says it too, on the panel's injected clock.
TEST(TimeLeftInTheWindow, TheCountLineGivesTheModelsTimeLeft) {
    testing::TestWindow window(testing::TestWindow::ChecksOff{});
    ASSERT_TRUE(window.show());
    ActivityPanel& panel = window.a->activity;
    Clock::time_point now{};
    panel.clock = [&now] { return now; };
    panel.showRunning();
    const Played played = play(mixedJob(-1), Mount{});
    // Two seconds after the small files are done, while the big ones flow: the speed of the
    // last seconds is the big files' own, the speed of the whole job so far is still theirs.
    const auto smallDone =
        std::find_if(played.reports.begin(), played.reports.end(),
                     [](const Report& r) { return r.progress.DoneFiles >= 2000; });
    ASSERT_NE(smallDone, played.reports.end());
    const auto half = std::find_if(smallDone, played.reports.end(),
                                   [&](const Report& r) { return r.at >= smallDone->at + 2s; });
    ASSERT_NE(half, played.reports.end());
    for (auto it = played.reports.begin(); it != half; ++it) {
        now = Clock::time_point(it->at);
        panel.showReport(it->progress);
    }
    const double real = std::chrono::duration<double>(played.end - half->at).count();
    const QString line = panel.count->text();
    // "about 25 s left" or "about 2 min left"
    const QStringList words =
        line.mid(line.lastIndexOf(QStringLiteral("about ")) + 6).split(QLatin1Char(' '));
    ASSERT_TRUE(words.size() == 3 && words[2] == QStringLiteral("left")) << line.toStdString();
    const double given = words[0].toDouble() * (words[1] == QStringLiteral("min") ? 60 : 1);
    EXPECT_LE(given, 2 * real + 5) << line.toStdString() << " with " << real << " s to go";
    EXPECT_GE(given, real / 2) << line.toStdString() << " with " << real << " s to go";
}

}  // namespace
}  // namespace pixhaul::ui
