// The scheduler's rules: plan order first, stalled files once more after every first try
// has ended, and copies stuck in one call holding no slot, up to as many as are wanted.

#include "worker/copying/copy_queue.h"

#include <gtest/gtest.h>

namespace pixhaul::worker {
namespace {

TEST(CopyQueue, SecondTriesComeOnceEveryFirstTryHasEnded) {
    CopyQueue queue(3);
    for (std::int64_t i = 0; i < 3; ++i) {
        const std::optional<Take> take = queue.next();
        ASSERT_TRUE(take);
        EXPECT_EQ(take->index, i);
        EXPECT_FALSE(take->secondTry);
    }
    queue.again(1);
    queue.firstTryEnded();
    queue.firstTryEnded();
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_FALSE(queue.next()) << "a first try is still in flight";
    queue.firstTryEnded();
    EXPECT_EQ(queue.waiting(), 1);
    const std::optional<Take> again = queue.next();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->index, 1);
    EXPECT_TRUE(again->secondTry);
    EXPECT_FALSE(queue.next());
}

TEST(CopyQueue, StuckCopiesHoldNoSlotUpToTheLimit) {
    struct Case {
        int running, stuck, limit;
        bool room;
    };
    const Case cases[] = {
        {3, 0, 4, true},  {4, 0, 4, false},  // the plain limit
        {4, 4, 4, true},  {7, 4, 4, true},   // four stuck: four more beside them
        {8, 4, 4, false}, {8, 5, 4, false},  // no more stuck ones go around than the limit
        {1, 1, 1, true},  {2, 2, 1, false},
    };
    // Each stuck copy holds one call.
    for (const Case& c : cases)
        EXPECT_EQ(roomForAnother(c.running, c.stuck, c.stuck, c.limit), c.room)
            << c.running << " running, " << c.stuck << " stuck, limit " << c.limit;
}

// Calls left unanswered beyond the limit (stuck copies holding several, copies given up
// still holding theirs) take the places of working copies, down to one.
TEST(CopyQueue, UnansweredCallsBeyondTheLimitTakeWorkingSlots) {
    struct Case {
        int running, stuck, held, limit;
        int room;
    };
    const Case cases[] = {
        {0, 0, 4, 4, 4}, {0, 0, 6, 4, 2},   // given-up copies' calls: two beyond the limit
        {2, 0, 6, 4, 0}, {0, 0, 40, 4, 1},  // never fewer than one working copy
        {4, 4, 8, 4, 1}, {4, 2, 3, 4, 2},   // stuck copies holding two calls each
    };
    for (const Case& c : cases)
        EXPECT_EQ(roomFor(c.running, c.stuck, c.held, c.limit), c.room)
            << c.running << " running, " << c.stuck << " stuck, " << c.held << " held, limit "
            << c.limit;
}

}  // namespace
}  // namespace pixhaul::worker
