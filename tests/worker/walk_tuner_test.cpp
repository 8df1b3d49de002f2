#include "worker/planning/walk_tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A filespace as the walk's tuner sees it: each call takes `latency`, and it serves at most
// `atOnce` calls together (0: any number), the others queueing.
struct Filespace {
    std::chrono::microseconds latency;
    int atOnce;

    double answersPerSecond(int inFlight) const {
        const int served = atOnce > 0 ? std::min(inFlight, atOnce) : inFlight;
        return served / std::chrono::duration<double>(latency).count();
    }
};

// The limits the tuner chose, looked at every 20 ms (as the walk does at most) over `length`.
std::vector<int> drive(WalkTuner& tuner, const Filespace& fs, Clock::duration length) {
    std::vector<int> limits;
    WalkTotals totals;
    double answers = 0;
    constexpr auto kTick = 20ms;
    for (Clock::duration at = kTick; at <= length; at += kTick) {
        answers +=
            fs.answersPerSecond(tuner.limit()) * std::chrono::duration<double>(kTick).count();
        totals.answers = static_cast<std::int64_t>(answers);
        tuner.observe(at, totals);
        limits.push_back(tuner.limit());
    }
    return limits;
}

// The limit held most of the last three seconds: a probe may be under way at any moment.
int settled(const std::vector<int>& seen) {
    std::map<int, int> counts;
    for (std::size_t i = seen.size() > 150 ? seen.size() - 150 : 0; i < seen.size(); ++i)
        ++counts[seen[i]];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

struct Case {
    std::string name;
    Filespace filespace;
    int least;  // the settled limit lies in [least, most]
    int most;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class WalkTunerSettles : public ::testing::TestWithParam<Case> {};

TEST_P(WalkTunerSettles, WhereMoreInFlightOnlyWait) {
    const Case& c = GetParam();
    WalkTuner tuner(WalkTunerLimits{16, 1, 64, 100ms, 1000ms});
    EXPECT_EQ(tuner.limit(), 16);
    const std::vector<int> seen = drive(tuner, c.filespace, 60s);
    for (int limit : seen) {
        EXPECT_GE(limit, 1);
        EXPECT_LE(limit, 64);
    }
    EXPECT_GE(settled(seen), c.least);
    EXPECT_LE(settled(seen), c.most);
}

// A cloud mount that serves every call at once is walked with as many in flight as allowed;
// one that serves a few at once gets about that many, the rest of its queue given back; a
// local disk, whose calls answer at once, keeps the walk where it started or below.
INSTANTIATE_TEST_SUITE_P(Filespaces, WalkTunerSettles,
                         ::testing::Values(Case{"ServesEveryCallAtOnce", {10ms, 0}, 48, 64},
                                           Case{"ServesEightAtOnce", {10ms, 8}, 8, 12},
                                           Case{"ServesTwoAtOnce", {10ms, 2}, 2, 3},
                                           Case{"ServesThirtyAtOnce", {10ms, 30}, 30, 48},
                                           Case{"ServesOneFarCallAtOnce", {60ms, 1}, 1, 2}),
                         caseName);

TEST(WalkTuner, StartsAtItsStartWithinItsBounds) {
    EXPECT_EQ(WalkTuner(WalkTunerLimits{16, 1, 64}).limit(), 16);
    EXPECT_EQ(WalkTuner(WalkTunerLimits{16, 1, 4}).limit(), 4);
    EXPECT_EQ(WalkTuner(WalkTunerLimits{0, 1, 64}).limit(), 1);
}

// A window with no answer at all (every read waiting on a slow call) teaches nothing.
TEST(WalkTuner, NothingAnsweredHoldsTheLimit) {
    WalkTuner tuner(WalkTunerLimits{16, 1, 64});
    for (auto at = 100ms; at < 5s; at += 100ms) EXPECT_FALSE(tuner.observe(at, WalkTotals{}));
    EXPECT_EQ(tuner.limit(), 16);
}

}  // namespace
}  // namespace pixhaul::worker
