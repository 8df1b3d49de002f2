/*
 * Checks how file stamps are compared, converted and read. Two stamps match when their sizes are
 * equal and their times lie at most two seconds apart; the conversions carry one fixed export time
 * to Unix and Windows forms and back, and hold out-of-range input at the ends of the nanosecond
 * range. The last test sets a time on a real file and reads it back, so it relies on the same
 * tolerance the first test pins down.
 */
#include "worker/base/file_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "mod_time.h"
#include "support/fixture_tree.h"

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using testing::exportTime;
using testing::setModTime;
using testing::TempTree;
using Limits = std::numeric_limits<std::int64_t>;

// Signed 64-bit nanoseconds around 1970 reach only from 1677 to 2262, so both platforms' formats
// can name times that do not fit.
constexpr ModTime kEarliest{std::chrono::nanoseconds{Limits::min()}};
constexpr ModTime kLatest{std::chrono::nanoseconds{Limits::max()}};

TEST(SameModTime, EqualWithinTwoSecondsEitherWay) {
    const ModTime t = exportTime();
    struct Case {
        std::chrono::nanoseconds apart;
        bool same;
    } cases[] = {{0ns, true},       {1ns, true}, {1999ms, true},     {2s, true},
                 {2s + 1ns, false}, {-2s, true}, {-2s - 1ns, false}, {24h, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart.count());
        // Both argument orders are tried, so the two-second limit, itself included, cannot depend
        // on which time is later.
        EXPECT_EQ(sameModTime(t, t + c.apart), c.same);
        EXPECT_EQ(sameModTime(t + c.apart, t), c.same);
    }
    // The ends of the range are far apart, with no overflow on the way.
    EXPECT_FALSE(sameModTime(kEarliest, kLatest));
    EXPECT_TRUE(sameModTime(kLatest, kLatest - 1s));
}

TEST(SameStamp, NeedsSizeAndTime) {
    const FileStamp a{10, exportTime()};
    EXPECT_TRUE(sameStamp(a, {10, exportTime() + 1s}));
    EXPECT_FALSE(sameStamp(a, {11, exportTime()}));
    EXPECT_FALSE(sameStamp(a, {10, exportTime() + 3s}));
}

// The platforms' formats meet at known points and are held at ModTime's ends beyond them.
TEST(ModTimeConversion, UnixAndWindowsTimes) {
    constexpr std::int64_t kTicksAt1970 = 116'444'736'000'000'000;
    const ModTime t = exportTime();  // 2019-05-01 12:34:56.250 UTC
    const std::int64_t unixSeconds = 1'556'714'096;
    EXPECT_EQ(modTimeFromUnix(unixSeconds, 250'000'000), t);
    EXPECT_EQ(modTimeFromWindowsTicks(kTicksAt1970), ModTime{});
    EXPECT_EQ(windowsTicksFromModTime(ModTime{}), kTicksAt1970);
    // A tick is 100 ns: one second is 10,000,000 ticks, and the 250 ms left over are 2,500,000.
    EXPECT_EQ(windowsTicksFromModTime(t), kTicksAt1970 + unixSeconds * 10'000'000 + 2'500'000);
    EXPECT_EQ(modTimeFromWindowsTicks(windowsTicksFromModTime(t)), t);

    std::int64_t s = 0;
    std::int64_t ns = 0;
    unixFromModTime(t, s, ns);
    EXPECT_EQ(s, unixSeconds);
    EXPECT_EQ(ns, 250'000'000);
    unixFromModTime(ModTime{} - 1ns, s, ns);  // just before 1970: a second down, then forward
    EXPECT_EQ(s, -1);
    EXPECT_EQ(ns, 999'999'999);

    // Multiplying these seconds by 1,000,000,000 would overflow, so the conversion has to limit
    // the value first.
    EXPECT_EQ(modTimeFromUnix(Limits::max(), 0), kLatest);
    EXPECT_EQ(modTimeFromUnix(Limits::min(), 0), kEarliest);
    EXPECT_EQ(modTimeFromWindowsTicks(Limits::max()), kLatest);
    EXPECT_EQ(modTimeFromWindowsTicks(0), kEarliest);  // 1601 is before ModTime begins
}

TEST(ReadStamp, KindSizeAndTime) {
    TempTree tree;
    const auto file = tree.file("a.tif", 7);
    setModTime(file, exportTime());
    const PathStamp regular = readStamp(file);
    EXPECT_EQ(regular.kind, PathKind::Regular);
    EXPECT_EQ(regular.stamp.size, 7);
    // Compared with the tolerance because a file system may store times more coarsely than
    // nanoseconds.
    EXPECT_TRUE(sameModTime(regular.stamp.modified, exportTime()));
    EXPECT_EQ(readStamp(tree.dir("folder")).kind, PathKind::Other);
    EXPECT_EQ(readStamp(tree.root() / "missing").kind, PathKind::Missing);
    // A path that runs through a regular file can fail with a different system error than a plain
    // missing name, yet it must count as missing too.
    EXPECT_EQ(readStamp(file / "below a file").kind, PathKind::Missing);
}

}  // namespace
}  // namespace pixhaul::worker
