// The tuning feed: a pinned number stays whatever flows; a tuned one starts where told,
// grows while the bytes per second grow, and halves when copies are kept waiting.

#include "worker/copying/tuning_feed.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;

constexpr TunerLimits kLimits{.start = 4, .least = 1, .most = 48};

TEST(TuningFeed, APinnedNumberStays) {
    TuningFeed feed(3, kLimits);
    EXPECT_FALSE(feed.tuned());
    feed.wrote(1 << 20);
    feed.keptWaiting();
    EXPECT_FALSE(feed.observe(TuningFeed::Clock::now() + 10s));
    EXPECT_EQ(feed.limit(), 3);
}

TEST(TuningFeed, GrowsWithTheBytesAndHalvesWhenKeptWaiting) {
    TuningFeed feed(0, kLimits);
    ASSERT_TRUE(feed.tuned());
    EXPECT_EQ(feed.limit(), 4);
    const auto t0 = TuningFeed::Clock::now();
    std::int64_t perWindow = 1 << 20;
    for (int window = 1; window <= 3; ++window) {
        feed.wrote(perWindow);
        for (int i = 0; i < 100; ++i) feed.ended();
        feed.observe(t0 + std::chrono::milliseconds(200 * window));
        perWindow *= 2;  // twice the files, twice the bytes
    }
    const int grown = feed.limit();
    EXPECT_GT(grown, 4);
    feed.keptWaiting();
    EXPECT_TRUE(feed.observe(t0 + 1s));
    EXPECT_EQ(feed.limit(), grown / 2);
}

}  // namespace
}  // namespace pixhaul::worker
