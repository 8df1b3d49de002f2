#include "worker/copying/transfer_tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kMB = 1e6;

// A filespace as the tuner sees it: the bytes per second it gives for a number of copies in
// flight, with files of one size, and how many of the machine's processors (two) the
// program keeps busy meanwhile.
struct Filespace {
    Filespace(std::function<double(int inFlight)> r, double bytes = 200'000, double busy = 0)
        : rate(std::move(r)), fileBytes(bytes), processorsBusy(busy) {}
    std::function<double(int inFlight)> rate;
    double fileBytes;
    double processorsBusy;
};
constexpr int kProcessors = 2;

// The limits the tuner chose, looked at every 20 ms (as the run does) over `length`.
std::vector<int> drive(TransferTuner& tuner, const Filespace& fs, Clock::duration length,
                       Clock::duration from = 0s, TunerTotals totals = {}) {
    std::vector<int> limits;
    const auto bytesBefore = static_cast<double>(totals.bytes);
    const std::int64_t endedBefore = totals.ended;
    double bytes = bytesBefore;
    constexpr auto kTick = 20ms;
    for (Clock::duration at = from + kTick; at <= from + length; at += kTick) {
        bytes += fs.rate(tuner.limit()) * std::chrono::duration<double>(kTick).count();
        totals.bytes = static_cast<std::int64_t>(bytes);
        totals.ended =
            endedBefore + static_cast<std::int64_t>((bytes - bytesBefore) / fs.fileBytes);
        totals.processorTime +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(kTick * fs.processorsBusy);
        tuner.observe(at, totals);
        limits.push_back(tuner.limit());
    }
    return limits;
}

// The limit held most of the last three seconds: a probe one step up may be under way at
// any one moment.
int settled(const std::vector<int>& seen) {
    std::map<int, int> counts;
    for (std::size_t i = seen.size() > 150 ? seen.size() - 150 : 0; i < seen.size(); ++i)
        ++counts[seen[i]];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

TunerLimits limits() { return TunerLimits{4, 1, 32, 100ms, 1000ms, kProcessors}; }

struct Case {
    std::string name;
    Filespace filespace;
    int least;  // the settled limit lies in [least, most]
    int most;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class TunerSettles : public ::testing::TestWithParam<Case> {};

TEST_P(TunerSettles, WhereMoreInFlightStopsPaying) {
    const Case& c = GetParam();
    TransferTuner tuner(limits());
    const std::vector<int> seen = drive(tuner, c.filespace, 10s);
    for (int limit : seen) {
        EXPECT_GE(limit, 1);
        EXPECT_LE(limit, 32);
    }
    EXPECT_GE(settled(seen), c.least);
    EXPECT_LE(settled(seen), c.most);
}

// Each copy waits for the network, so copies in flight add up, to the filespace's own
// ceiling; a local disk gives the same bytes whatever the count; too many copies on a
// small disk cost more than they give.
INSTANTIATE_TEST_SUITE_P(
    Filespaces, TunerSettles,
    ::testing::Values(
        Case{"LatencyBoundWithoutCeiling", {[](int n) { return n * 4 * kMB; }}, 32, 32},
        Case{"LatencyBoundUpToTwenty", {[](int n) { return std::min(n, 20) * 4 * kMB; }}, 16, 32},
        Case{"LatencyBoundUpToTen", {[](int n) { return std::min(n, 10) * 4 * kMB; }}, 8, 16},
        Case{"LocalDiskSameWhateverTheCount", {[](int) { return 800 * kMB; }}, 4, 4},
        Case{"OneCopyFillsTheDisk", {[](int n) { return n == 1 ? 400 * kMB : 300 * kMB; }}, 1, 4},
        Case{"LargeFilesBoundByLatency",
             {[](int n) { return std::min(n, 12) * 25 * kMB; }, 40'000'000},
             8,
             32},
        Case{"NothingWrittenHoldsTheStart", {[](int) { return 0.0; }}, 4, 4},
        // Copies bound by the processor: more would gain a little and cost system time.
        Case{"ProcessorsAlreadyBusyHoldTheStart",
             {[](int n) { return std::min(n, 8) * 100 * kMB; }, 200'000, 0.8 * kProcessors},
             4,
             4},
        Case{"ProcessorsHalfIdleLetItGrow",
             {[](int n) { return std::min(n, 8) * 100 * kMB; }, 200'000, 0.5 * kProcessors},
             8,
             16}),
    caseName);

TEST(TransferTuner, StartsAtItsStartWithinItsBounds) {
    EXPECT_EQ(TransferTuner(TunerLimits{4, 1, 32}).limit(), 4);
    EXPECT_EQ(TransferTuner(TunerLimits{0, 1, 32}).limit(), 1);
    EXPECT_EQ(TransferTuner(TunerLimits{64, 1, 32}).limit(), 32);
}

// A copy kept waiting halves the limit at once, whatever the bytes said; down to one, never
// none; and the limit climbs again once the filespace answers.
TEST(TransferTuner, HalvesOnEachStallAndClimbsBackAfterwards) {
    TransferTuner tuner(limits());
    Filespace scaling{[](int n) { return n * 4 * kMB; }};
    drive(tuner, scaling, 2s);
    ASSERT_EQ(tuner.limit(), 32);

    TunerTotals totals{1'000'000'000, 5'000, 1};
    EXPECT_TRUE(tuner.observe(2s + 1ms, totals));
    EXPECT_EQ(tuner.limit(), 16);
    for (int i = 2; i < 10; ++i) {
        totals.stalls = i;
        tuner.observe(2s + std::chrono::milliseconds(i), totals);
    }
    EXPECT_EQ(tuner.limit(), 1);

    const std::vector<int> after = drive(tuner, scaling, 20s, 3s, totals);
    EXPECT_GT(after.back(), 4);
}

// A local disk: the first doubling is tried and given back within a few windows, and later
// probes one step up never stick.
TEST(TransferTuner, OnAFlatRateTheProbesGoBack) {
    TransferTuner tuner(limits());
    Filespace flat{[](int) { return 800 * kMB; }};
    const std::vector<int> seen = drive(tuner, flat, 10s);
    int above = 0;
    for (std::size_t i = 25; i < seen.size(); ++i) above += seen[i] > 4 ? 1 : 0;
    // Probes last one window in eight or more.
    EXPECT_LT(above, static_cast<int>(seen.size()) / 4);
}

// Large files end seldom: the window closes on time alone, so the tuner still moves.
TEST(TransferTuner, AWindowWithoutEndsClosesAfterTheLongestWait) {
    TransferTuner tuner(limits());
    TunerTotals totals;
    totals.bytes = 10'000'000;
    EXPECT_FALSE(tuner.observe(500ms, totals));
    totals.bytes = 20'000'000;
    EXPECT_TRUE(tuner.observe(1000ms, totals));
    EXPECT_EQ(tuner.limit(), 8);
}

}  // namespace
}  // namespace pixhaul::worker
