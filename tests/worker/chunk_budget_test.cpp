/*
 * Plays tables of moves against a ChunkBudget, which counts the bytes handed out against a limit
 * and keeps part of that limit free for first chunks. The bytes out are compared after each move,
 * refused ones included, and the peak at the end of each case. Every case gets a new budget, so no
 * count carries over.
 */
#include "worker/copying/chunk_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pixhaul::worker {
namespace {

// First chunks are given back by their own call because the total alone does not decide a grant.
// In the last case a Take of 1 at 8 bytes out is granted while a first chunk of 2 fills the room
// of 2, yet refused at 8 once no first chunk is out.
enum class Step { Take, TakeFirst, GiveBack, GiveBackFirst };

struct Move {
    Step step;
    std::int64_t bytes;
    // The other steps return nothing to compare, so their rows just say true.
    bool granted;  // for Take: whether the budget grants it
    std::int64_t outAfter;
};

struct Case {
    const char* name;
    std::int64_t limit;
    // Part of the limit, not an addition to it; only the portion not yet used by first chunks is
    // withheld from Take.
    std::int64_t firstsRoom;
    std::vector<Move> moves;
    // The highest total reached, which giving back does not lower. It can exceed the limit, since
    // first chunks are not refused.
    std::int64_t peak;
};

// Grants while there is room beside the room kept for first chunks, refuses without taking
// anything, takes back what is given back, and grants a file's first chunk whatever is out.
TEST(ChunkBudget, GrantsOnlyWhatFitsButAlwaysAFirstChunk) {
    // The rows follow one sum: bytes out, bytes asked for and the unused room for first chunks
    // must together stay within the limit. With limit 10 and room 4, taking 6 gives 0 + 6 + 4 = 10
    // and is granted; 1 more gives 11 and is refused.
    const Case cases[] = {
        {"grants up to the limit",
         10,
         0,
         {{Step::Take, 4, true, 4}, {Step::Take, 6, true, 10}, {Step::Take, 1, false, 10}},
         10},
        {"a refusal takes nothing",
         10,
         0,
         {{Step::Take, 8, true, 8}, {Step::Take, 4, false, 8}, {Step::Take, 2, true, 10}},
         10},
        {"what is given back can be taken again",
         10,
         0,
         {{Step::Take, 10, true, 10},
          {Step::Take, 3, false, 10},
          {Step::GiveBack, 3, true, 7},
          {Step::Take, 3, true, 10}},
         10},
        {"a first chunk past the limit, and nothing more until it is back",
         4,
         0,
         {{Step::Take, 4, true, 4},
          {Step::TakeFirst, 4, true, 8},
          {Step::Take, 1, false, 8},
          {Step::GiveBackFirst, 4, true, 4},
          {Step::GiveBack, 4, true, 0},
          {Step::Take, 4, true, 4}},
         8},
        {"a first chunk from an empty budget",
         0,
         0,
         {{Step::Take, 1, false, 0},
          {Step::TakeFirst, 1, true, 1},
          {Step::GiveBackFirst, 1, true, 0}},
         1},
        {"further chunks leave the room for first chunks free",
         10,
         4,
         {{Step::Take, 6, true, 6},
          {Step::Take, 1, false, 6},
          {Step::TakeFirst, 2, true, 8},
          {Step::TakeFirst, 2, true, 10},
          {Step::Take, 1, false, 10},
          {Step::GiveBackFirst, 2, true, 8},
          {Step::Take, 1, false, 8},
          {Step::GiveBack, 3, true, 5},
          {Step::Take, 3, true, 8}},
         10},
        {"first chunks beyond their room take nothing from the others",
         10,
         2,
         {{Step::TakeFirst, 2, true, 2},
          {Step::TakeFirst, 2, true, 4},
          {Step::Take, 6, true, 10},
          {Step::Take, 1, false, 10},
          {Step::TakeFirst, 2, true, 12},
          {Step::GiveBackFirst, 2, true, 10},
          {Step::GiveBackFirst, 2, true, 8},
          {Step::Take, 1, true, 9},
          {Step::GiveBackFirst, 2, true, 7},
          {Step::Take, 2, false, 7},
          {Step::Take, 1, true, 8},
          {Step::Take, 1, false, 8}},
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkBudget budget(c.limit, c.firstsRoom);
        EXPECT_EQ(budget.limit(), c.limit);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Move& m = c.moves[i];
            switch (m.step) {
                case Step::Take:
                    EXPECT_EQ(budget.tryTake(m.bytes), m.granted);
                    break;
                case Step::TakeFirst:
                    budget.takeFirst(m.bytes);
                    break;
                case Step::GiveBack:
                    budget.giveBack(m.bytes);
                    break;
                case Step::GiveBackFirst:
                    budget.giveBackFirst(m.bytes);
                    break;
            }
            // Checked after a refusal too, so a failed Take that still counted its bytes would
            // show here.
            EXPECT_EQ(budget.out(), m.outAfter);
        }
        EXPECT_EQ(budget.peak(), c.peak);
    }
}

}  // namespace
}  // namespace pixhaul::worker
