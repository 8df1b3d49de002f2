// The give-up rule on its own, with the time handed in: a call waiting behind the run's own
// earlier calls is not stalled, one the filespace answers around is, and a filespace that
// answers nothing at all is silent without any copy stalling on its account.

#include "worker/copying/filespace_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using Call = FilespaceWatch::Call;
using Copies = std::vector<FilespaceWatch::CopyId>;

class WatchTest : public ::testing::Test {
  protected:
    FilespaceWatch watch{1000ms, 250ms};
    const FilespaceWatch::Clock::time_point t0 = FilespaceWatch::Clock::now();
    FilespaceWatch::Clock::time_point at(std::chrono::milliseconds ms) const { return t0 + ms; }
};

// Ten reads queued in order; the filespace answers one every 200 ms, oldest first: none
// stalls, though the last waits far longer than the bound.
TEST_F(WatchTest, ACallWaitingBehindTheRunsOwnDoesNotStall) {
    std::vector<FilespaceWatch::CallId> calls;
    for (FilespaceWatch::CopyId copy = 1; copy <= 10; ++copy)
        calls.push_back(watch.begin(copy, Call::Read, at(0ms)));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto now = at(std::chrono::milliseconds(200 * (i + 1)));
        EXPECT_EQ(watch.stalled(now), Copies{}) << i;
        EXPECT_FALSE(watch.silent(now));
        watch.end(calls[i], now);
    }
}

// One copy's read hangs while later calls are answered: that copy alone stalls at the
// bound, and it is stuck well before.
TEST_F(WatchTest, ACallTheFilespaceAnswersAroundStalls) {
    watch.begin(1, Call::Read, at(0ms));
    for (int i = 0; i < 10; ++i) {
        const auto call = watch.begin(2, Call::Read, at(std::chrono::milliseconds(100 * i)));
        watch.end(call, at(std::chrono::milliseconds(100 * i + 50)));
    }
    EXPECT_FALSE(watch.stuck(1, at(200ms)));
    EXPECT_TRUE(watch.stuck(1, at(300ms)));
    EXPECT_FALSE(watch.stuck(2, at(300ms)));
    EXPECT_EQ(watch.stalled(at(999ms)), Copies{});
    EXPECT_EQ(watch.stalled(at(1000ms)), Copies{1});
    EXPECT_FALSE(watch.silent(at(1000ms)));
}

// Nothing answers at all: the filespace is silent at the bound, and no copy stalls on its
// account; a second try, silent on its own account, stalls by itself.
TEST_F(WatchTest, AFilespaceThatAnswersNothingIsSilent) {
    watch.begin(1, Call::Open, at(0ms));
    watch.begin(2, Call::Read, at(100ms));
    EXPECT_FALSE(watch.silent(at(900ms)));
    EXPECT_TRUE(watch.silent(at(1000ms)));
    EXPECT_EQ(watch.stalled(at(1100ms)), Copies{});

    FilespaceWatch retries{1000ms, 250ms};
    retries.secondTry(3);
    retries.begin(3, Call::Open, at(0ms));
    EXPECT_FALSE(retries.silent(at(2000ms)));
    EXPECT_EQ(retries.stalled(at(1000ms)), Copies{3});
}

// A copy's own answer keeps its other calls alive; one given up no longer counts, and what
// its call answers later only shows the filespace alive.
TEST_F(WatchTest, OwnAnswersKeepACopyAliveAndAGivenUpCopyIsForgotten) {
    watch.begin(1, Call::Read, at(0ms));
    const auto later = watch.begin(1, Call::Read, at(10ms));
    const auto other = watch.begin(2, Call::Read, at(20ms));
    watch.end(later, at(800ms));
    watch.end(other, at(900ms));
    EXPECT_EQ(watch.stalled(at(1700ms)), Copies{});
    EXPECT_EQ(watch.stalled(at(1800ms)), Copies{1});

    watch.giveUp(1);
    EXPECT_TRUE(watch.givenUp(1));
    EXPECT_EQ(watch.stalled(at(1800ms)), Copies{});
    EXPECT_FALSE(watch.silent(at(5000ms)));
}

// Only calls on the copy's own thread are ones the run cannot cut short.
TEST_F(WatchTest, ReadsAreNotTheCopysOwnCalls) {
    const auto read = watch.begin(1, Call::Read, at(0ms));
    EXPECT_FALSE(watch.inOwnCall(1));
    const auto stat = watch.begin(1, Call::Stat, at(0ms));
    EXPECT_TRUE(watch.inOwnCall(1));
    watch.end(stat, at(1ms));
    watch.end(read, at(1ms));
    EXPECT_FALSE(watch.inOwnCall(1));
}

// No bound: nothing stalls and the filespace is never silent.
TEST(WatchWithoutBound, NeverGivesUp) {
    FilespaceWatch watch{0ms, 250ms};
    const auto t0 = FilespaceWatch::Clock::now();
    watch.begin(1, Call::Read, t0);
    EXPECT_EQ(watch.stalled(t0 + 1h), Copies{});
    EXPECT_FALSE(watch.silent(t0 + 1h));
}

}  // namespace
}  // namespace pixhaul::worker
