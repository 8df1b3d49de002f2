// How a run begins and ends around the copying itself: planning's progress and the plan
// handed over, a destination that cannot take the copies, a SKU family that matches nothing,
// the folders a stopped run leaves behind, and counts in words.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "obey_permissions.h"
#include "run_fixture.h"
#include "worker/base/paths.h"
#include "worker/base/plural.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using runtest::RunOutput;
using runtest::RunTest;
using Strings = std::vector<std::string>;

// Follows whole runs over a small filespace and checks what surrounds the copying: the planning
// callbacks, the last log line, and which folders exist afterwards. Each test adjusts the
// fixture's job or options, may prepare the destination, and then calls run once, which collects
// the result, the log lines and the progress reports. Stops are requested from inside the progress
// callback, so they land at a known point of the copying. A few checks call the wording helpers
// directly.
constexpr std::int64_t kMiB = 1 << 20;

// Reports within a file come at most every 100 ms after the start report; waiting that long
// once lets the first chunk's report through, so the stop lands inside the first file.
void letTheReportThrottlePass(const Progress& p) {
    // Both counts are zero only before the first byte is reported, so later reports pass without
    // delay. The sleep happens inside the progress callback and holds up the run itself; 110 ms
    // leaves a small margin over the 100 ms interval.
    if (p.DoneFiles == 0 && p.DoneBytes == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(110));
}

class RunEnds : public RunTest {
  protected:
    // Three files in two SKU folders, 22 bytes in all. The front view is created before the back
    // view, so a plan in creation order would be noticed.
    void SetUp() override {
        render("TQ318", "front.tif", 10);
        render("TQ318", "back.tif", 5);
        render("TQ400", "side.png", 7);
    }
    // The destination as a user has it: pix-hauled on the Desktop.
    Config onDesktop() const {
        // Only the destination differs from the usual job. Nothing is created here: each test
        // decides whether pix-hauled is missing, a folder or a file.
        Config c = job();
        c.DestBase = tree.path("home/Desktop/pix-hauled");
        return c;
    }
};

TEST(Grouped, DigitsAreGroupedByThousandsWithCommas) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1240, "1,240"},
        {3010, "3,010"},
        {100000, "100,000"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {-1, "-1"},
        {-999, "-999"},
        {-1240, "-1,240"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(grouped(n), text) << n;
}

TEST(Counted, OneIsSingularEveryOtherCountPlural) {
    EXPECT_EQ(counted(0, "file", "files"), "0 files");
    EXPECT_EQ(counted(1, "file", "files"), "1 file");
    EXPECT_EQ(counted(2, "SKU folder", "SKU folders"), "2 SKU folders");
    EXPECT_EQ(counted(-1, "file", "files"), "-1 files");
    EXPECT_EQ(counted(3010, "file", "files"), "3,010 files");
}

TEST_F(RunEnds, PlanningTellsHowFarItHasComeAndHandsOverThePlan) {
    std::vector<std::pair<std::int64_t, std::int64_t>> planning;
    std::vector<std::string> plannedNames;
    std::size_t linesBeforePlan = 0;
    onEvent = [&](const RunEvent& event) {
        if (const auto* p = std::get_if<PlanningProgress>(&event))
            planning.emplace_back(p->planned, p->found);
        if (const auto* plan = std::get_if<PlanMade>(&event)) {
            for (const PlannedCopy& f : *plan->files)
                plannedNames.push_back(textOf(pathOf(f.Dest).filename()));
            linesBeforePlan = planning.size();
        }
    };
    const RunOutput out = run(job());
    ASSERT_FALSE(out.result.error);
    EXPECT_EQ(planning,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(plannedNames, (Strings{"back.tif", "front.tif", "side.png"}));
    EXPECT_EQ(linesBeforePlan, 3u) << "the plan comes once planning is done";
}

TEST_F(RunEnds, AFileInPixHauledsPlaceEndsTheRunBeforeTheFirstByte) {
    const Config config = onDesktop();
    tree.file("home/Desktop/pix-hauled", 3);
    const RunOutput out = run(config);
    EXPECT_TRUE(out.result.error.is(ErrDestinationUnusable));
    EXPECT_EQ(out.result.end, RunEnd::DestinationUnusable);
    EXPECT_EQ(out.result.destinationFault, DestinationFault::FileInItsPlace);
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_TRUE(out.reports.empty()) << "no progress: nothing was copied";
    EXPECT_TRUE(fs::is_regular_file(pathOf(config.DestBase))) << "the file is left alone";
    EXPECT_EQ(fs::file_size(pathOf(config.DestBase)), 3u);
}

TEST_F(RunEnds, AReadOnlyPixHauledEndsTheRunBeforeTheFirstByte) {
    const Config config = onDesktop();
    tree.dir("home/Desktop/pix-hauled");
    const fs::path dest = pathOf(config.DestBase);
    fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_exec);
    RunOutput out;
    std::string why;
    const bool ran = testing::runObeyingPermissions([&] { out = run(config); }, &why);
    fs::permissions(dest, fs::perms::owner_all);
    if (!ran) GTEST_SKIP() << why;
#ifdef _WIN32
    GTEST_SKIP() << "permission bits do not make a folder read-only on Windows";
#endif
    EXPECT_TRUE(out.result.error.is(ErrDestinationUnusable));
    EXPECT_EQ(out.result.end, RunEnd::DestinationUnusable);
    EXPECT_EQ(out.result.destinationFault, DestinationFault::CannotWrite);
    EXPECT_FALSE(out.result.destinationCause.empty()) << "the system's words for it";
    EXPECT_TRUE(fs::is_empty(dest)) << "nothing is copied, no check is left behind";
}

TEST_F(RunEnds, AMissingPixHauledIsMadeAndKept) {
    const Config config = onDesktop();
    const RunOutput out = run(config);
    EXPECT_FALSE(out.result.error);
    EXPECT_EQ(out.result.counts.Copied, 3);
    EXPECT_TRUE(fs::is_directory(pathOf(config.DestBase)));
    EXPECT_FALSE(fs::exists(pathOf(config.DestBase) / ".pix-haul-write-check"));
}

TEST_F(RunEnds, ASkuFamilyThatMatchesNothingSaysSo) {
    Config config = job();
    config.SkuPrefix = "  zz999 ";
    const RunOutput out = run(config);
    EXPECT_FALSE(out.result.error);
    EXPECT_EQ(out.result.end, RunEnd::NothingToCopy);
    EXPECT_EQ(out.result.skuFolders, 0);
    EXPECT_FALSE(fs::exists(pathOf(config.DestBase))) << "nothing to copy: nothing is made";
}

TEST_F(RunEnds, CountsOfOneAreSingular) {
    Config config = job();
    config.SkuPrefix = "tq400";
    const RunOutput out = run(config);
    EXPECT_EQ(out.lines,
              (Strings{"Found 1 SKU folder under 2026 \u203a tavor_studio \u203a luminaires",
                       "Renders: 1 file in 1 SKU folder", "Copying 1 file (7 bytes)", "side.png",
                       "Copied 1 of 1 file (0 already there, 0 failed)"}));
}

// A file that cannot be written is kept in the result, and a run given just that file
// copies it alone: nothing is listed or planned again, the other copies are left as they are.
TEST_F(RunEnds, ARunOfTheFailedFilesCopiesJustThose) {
    const std::string blocker = destOf("TQ318", "front.tif");
    tree.file("dest/2026/tavor_studio/luminaires/TQ318/renders/front.tif/keep", 1);
    const RunOutput first = run(job());
    EXPECT_EQ(first.result.end, RunEnd::Complete);
    EXPECT_EQ(first.result.counts.Copied, 2);
    EXPECT_EQ(first.result.counts.Failed, 1);
    ASSERT_EQ(first.result.failedFiles.size(), 1u);
    EXPECT_EQ(first.result.failedFiles[0].Dest, blocker);

    fs::remove_all(pathOf(blocker));
    const auto backTime = fs::last_write_time(pathOf(destOf("TQ318", "back.tif")));
    options.onlyFiles = first.result.failedFiles;
    const RunOutput again = run(job());
    EXPECT_FALSE(again.result.error) << again.result.error.text();
    EXPECT_EQ(again.result.end, RunEnd::Complete);
    EXPECT_EQ(again.result.counts.Copied, 1);
    EXPECT_EQ(again.result.counts.TotalFiles, 1);
    EXPECT_TRUE(again.result.failedFiles.empty());
    EXPECT_EQ(again.lines, (Strings{"Copying 1 file (10 bytes)", "front.tif",
                                    "Copied 1 of 1 file (0 already there, 0 failed)"}));
    EXPECT_EQ(fs::file_size(pathOf(blocker)), 10u);
    EXPECT_EQ(fs::last_write_time(pathOf(destOf("TQ318", "back.tif"))), backTime);
}

// A run given files an earlier run left takes each source as it is now: one that changed
// since (as one changing while it was copied does) is copied as it is, not failed again as
// changed; one no longer there is left out with a line that says so.
TEST_F(RunEnds, ARunOfFilesLeftTakesEachSourceAsItIsNow) {
    for (const char* name : {"back.tif", "front.tif"})
        tree.file("dest/2026/tavor_studio/luminaires/TQ318/renders/" + std::string(name) + "/keep",
                  1);
    const RunOutput first = run(job());
    ASSERT_EQ(first.result.counts.Failed, 2);
    ASSERT_EQ(first.result.filesLeft.size(), 2u);

    fs::remove_all(pathOf(tree.path("dest/2026/tavor_studio/luminaires/TQ318/renders")));
    fs::remove(srcOf("TQ318", "back.tif"));
    {
        std::ofstream grown(srcOf("TQ318", "front.tif"), std::ios::binary | std::ios::app);
        grown << "sixteen more byt";
    }
    options.onlyFiles = first.result.filesLeft;
    const RunOutput again = run(job());
    EXPECT_FALSE(again.result.error) << again.result.error.text();
    EXPECT_EQ(again.result.end, RunEnd::Complete);
    EXPECT_EQ(again.lines, (Strings{"Left out back.tif: it is no longer on LucidLink",
                                    "Copying 1 file (26 bytes)", "front.tif",
                                    "Copied 1 of 1 file (0 already there, 0 failed)"}));
    EXPECT_EQ(testing::readAll(pathOf(destOf("TQ318", "front.tif"))),
              testing::readAll(srcOf("TQ318", "front.tif")));
    EXPECT_TRUE(again.result.filesLeft.empty());
}

// A run of files left that finds the filespace gone (its mount folder empty, the sources
// with it) ends not connected before it copies, and leaves every one of them for the next
// try rather than calling them gone.
TEST_F(RunEnds, ARunOfFilesLeftWithTheFilespaceGoneLeavesThemAll) {
    tree.file("dest/2026/tavor_studio/luminaires/TQ318/renders/front.tif/keep", 1);
    const RunOutput first = run(job());
    ASSERT_EQ(first.result.filesLeft.size(), 1u);
    fs::rename(pathOf(tree.path("vault")), pathOf(tree.path("vault-away")));
    tree.dir("vault");
    options.onlyFiles = first.result.filesLeft;
    const RunOutput again = run(job());
    EXPECT_EQ(again.result.end, RunEnd::NotConnected) << again.result.error.text();
    ASSERT_EQ(again.result.filesLeft.size(), 1u);
    EXPECT_EQ(again.result.filesLeft[0].Dest, first.result.filesLeft[0].Dest);
    EXPECT_TRUE(again.lines.empty()) << ::testing::PrintToString(again.lines);
}

// A run stopped in its first file leaves no folder of its own making behind, and the
// folders that were there before stay.
TEST_F(RunEnds, AStoppedRunRemovesTheEmptyFoldersItMade) {
    options.transfers = 1;
    render("TQ318", "aaa_big.tif", 3 * kMiB);  // first in plan order
    const Config config = onDesktop();
    tree.dir("home/Desktop/pix-hauled/keep");
    onReport = [&](const Progress& p) {
        letTheReportThrottlePass(p);
        if (p.DoneFiles == 0 && p.DoneBytes > 0) stop.request_stop();
    };
    const RunOutput out = run(config);
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_FALSE(fs::exists(pathOf(config.DestBase) / "2026")) << "the folders it made are gone";
    EXPECT_TRUE(fs::is_directory(pathOf(config.DestBase) / "keep"));
    EXPECT_TRUE(fs::is_directory(pathOf(config.DestBase))) << "pix-hauled was there before";
}

TEST_F(RunEnds, AStoppedFirstRunRemovesPixHauledToo) {
    options.transfers = 1;
    render("TQ318", "aaa_big.tif", 3 * kMiB);
    // Unlike the test before, nothing is created under home first, so the run has to make
    // pix-hauled itself.
    const Config config = onDesktop();
    onReport = [&](const Progress& p) {
        letTheReportThrottlePass(p);
        if (p.DoneFiles == 0 && p.DoneBytes > 0) stop.request_stop();
    };
    const RunOutput out = run(config);
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_FALSE(fs::exists(pathOf(config.DestBase)));
    // The cleanup goes up as far as the destination folder and stops there; its parent stays.
    EXPECT_TRUE(fs::is_directory(pathOf(tree.path("home/Desktop"))));
}

}  // namespace
}  // namespace pixhaul::worker
