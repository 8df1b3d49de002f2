#include "worker/copying/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "mod_time.h"
#include "run_fixture.h"
#include "small_disk.h"
#include "support/fixture_tree.h"
#include "worker/base/bytes.h"
#include "worker/base/paths.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/preview.h"
#include "worker/planning/name_record.h"

#ifdef PIXHAUL_HAVE_STALLFS
#include "support/stallfs.h"
#endif

#ifdef _WIN32
#include "worker/base/windows_api.h"
#endif

namespace pixhaul::worker {

namespace {

namespace fs = std::filesystem;
using runtest::RunOutput;
using runtest::RunTest;
using testing::exportTime;
using testing::modTimeOf;
using testing::readAll;
using testing::setModTime;
using testing::TempTree;
using Strings = std::vector<std::string>;

constexpr std::int64_t kMiB = 1 << 20;

// What opening a file that is gone fails with, in the platform's own terms.
#ifdef _WIN32
const std::error_code kFileNotFound(ERROR_FILE_NOT_FOUND, std::system_category());
#else
const std::error_code kFileNotFound = std::make_error_code(std::errc::no_such_file_or_directory);
#endif

constexpr const char* kChangedReason =
    "it changed while it was being copied; run again to copy the new version";

// Two SKUs of one brand, three files in all once versions are chosen (32 bytes).
class ThreeFileRun : public RunTest {
  protected:
    void SetUp() override {
        render("TQ318", "front_v01.tif", 10);
        render("TQ318", "front_v02.tif", 20);
        render("TQ318", "back.tif", 5);
        render("TQ400", "side.png", 7);
    }
};

TEST_F(ThreeFileRun, LogsEveryStepInOrderAndCopiesTheFiles) {
    options.transfers = 1;  // one file after the other
    Config config = job();
    config.Brands = {"tavor_studio", "tavor_select"};
    config.Categories = {"photography", "renders"};
    tree.dir("vault/2026/products/tavor_select");
    const RunOutput out = run(config);

    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 3);
    EXPECT_EQ(out.lines, (std::vector<std::string>{
                             "Found 2 SKU folders under 2026 › tavor_studio › luminaires, "
                             "2026 › tavor_select › luminaires",
                             "Note: tavor_select has no luminaires folder in 2026, skipped",
                             "Renders: 3 files in 2 SKU folders",
                             "Photography: 0 files in 0 SKU folders",
                             "Copying 3 files (32 bytes)",
                             "back.tif",
                             "front_v02.tif",
                             "side.png",
                             "Copied 3 of 3 files (0 already there, 0 failed)",
                         }));
    for (const auto& [sku, name] :
         {std::pair{"TQ318", "back.tif"}, {"TQ318", "front_v02.tif"}, {"TQ400", "side.png"}})
        EXPECT_EQ(readAll(pathOf(destOf(sku, name))), readAll(srcOf(sku, name)));
    EXPECT_FALSE(fs::exists(pathOf(destOf("TQ318", "front_v01.tif"))));
    EXPECT_TRUE(partFiles().empty());

    ASSERT_GE(out.reports.size(), 4u);
    EXPECT_EQ(out.reports.front(), (Progress{0, 3, 0, 0, 32}));
    EXPECT_EQ(out.reports.back(), (Progress{3, 3, 0, 32, 32}));
    const std::int64_t bytesAfter[] = {0, 5, 25, 32};
    for (std::size_t i = 1; i < out.reports.size(); ++i) {
        const Progress& p = out.reports[i];
        EXPECT_GE(p.DoneFiles, out.reports[i - 1].DoneFiles);
        EXPECT_GE(p.DoneBytes, bytesAfter[p.DoneFiles]);
    }
}

TEST_F(ThreeFileRun, SecondRunFindsEverythingAlreadyThere) {
    run(job());
    const RunOutput again = run(job());
    EXPECT_FALSE(again.result.error);
    EXPECT_EQ(again.result.counts.Copied, 0);
    EXPECT_EQ(again.lines, (std::vector<std::string>{
                               "Found 2 SKU folders under 2026 › tavor_studio › luminaires",
                               "Renders: 3 files in 2 SKU folders",
                               "Copying 3 files (32 bytes)",
                               "Copied 0 of 3 files (3 already there, 0 failed)",
                           }));
    EXPECT_EQ(again.reports.back(), (Progress{3, 3, 0, 32, 32}));
}

TEST_F(RunTest, EmptyPlanSaysNothingToCopyAndReportsNoProgress) {
    tree.dir("vault/2026/products/tavor_studio/luminaires/TQ318/app_shot");
    Config config = job();
    config.Categories = {"photography", "renders", "photography"};
    const RunOutput out = run(config);
    EXPECT_FALSE(out.result.error);
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_EQ(out.lines, (std::vector<std::string>{
                             "Found 1 SKU folder under 2026 › tavor_studio › luminaires",
                             "Renders: 0 files in 0 SKU folders",
                             "Photography: 0 files in 0 SKU folders",
                         }));
    EXPECT_EQ(out.result.end, RunEnd::NothingToCopy);
    EXPECT_EQ(out.result.skuFolders, 1);
    EXPECT_TRUE(out.reports.empty());
}

TEST_F(RunTest, PlanningErrorsEndTheRunWithoutALine) {
    Config config = job();  // the vault folder does not exist
    const RunOutput out = run(config);
    EXPECT_TRUE(out.result.error.is(ErrNotConnected));
    EXPECT_TRUE(out.lines.empty());
    config.Categories.clear();
    EXPECT_EQ(run(config).result.error.text(), "at least one category is required");
}

// The source disappears between planning and copying: one reason line with the OS message
// alone, the run goes on and ends complete with the one failure counted.
TEST_F(ThreeFileRun, UnopenableSourceFailsOneFileAndTheRunGoesOn) {
    options.transfers = 1;  // one file after the other
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0) fs::remove(srcOf("TQ318", "front_v02.tif"));
    };
    const RunOutput out = run(job());
    EXPECT_EQ(out.result.counts.Copied, 2);
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 2);
    EXPECT_EQ(counts.AlreadyThere, 0);
    EXPECT_EQ(counts.Failed, 1);
    EXPECT_EQ(counts.TotalFiles, 3);
    const std::string reason = systemMessage(kFileNotFound);
    EXPECT_EQ(std::vector<std::string>(out.lines.end() - 4, out.lines.end()),
              (std::vector<std::string>{
                  "back.tif",
                  "Could not copy front_v02.tif: " + reason,
                  "side.png",
                  "Copied 2 of 3 files (0 already there, 1 failed)",
              }));
    // The failed file's bytes are not counted as done.
    EXPECT_EQ(out.reports.back(), (Progress{3, 3, 1, 12, 32}));
    EXPECT_TRUE(partFiles().empty());
}

TEST_F(ThreeFileRun, StopDuringPlanning) {
    stop.request_stop();
    const RunOutput out = run(job());
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.TotalFiles, 0) << "stopped before the copy began";
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.reports.empty());
}

TEST_F(ThreeFileRun, StopBetweenFiles) {
    options.transfers = 1;  // one file after the other
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 1) stop.request_stop();
    };
    const RunOutput out = run(job());
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_EQ(out.result.counts.Copied, 1);
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.TotalFiles, 3);
    EXPECT_EQ(out.result.counts.Removed, 0) << "stopped between files";
    EXPECT_EQ(out.lines.back(), "back.tif");
    EXPECT_FALSE(fs::exists(pathOf(destOf("TQ318", "front_v02.tif"))));
}

// Progress during a file is throttled to one report per 100 ms, so the first chunk of a
// file is reported only once that much time has passed since the forced start report.
void letTheReportThrottlePass(const Progress& p) {
    if (p.DoneFiles == 0 && p.DoneBytes == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(110));
}

TEST_F(RunTest, StopDuringAFileRemovesItsPart) {
    options.transfers = 1;  // one file after the other
    render("TQ318", "big.tif", 3 * kMiB);
    render("TQ318", "small.tif", 10);
    onReport = [&](const Progress& p) {
        letTheReportThrottlePass(p);
        if (p.DoneFiles == 0 && p.DoneBytes > 0) stop.request_stop();
    };
    const RunOutput out = run(job());
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_EQ(out.result.counts.Copied, 0);
    ASSERT_GE(out.lines.size(), 2u);
    // A file's name line comes once it is complete: the unfinished one has none.
    EXPECT_EQ(out.lines.back(), "Copying 2 files (3.1 MB)");
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.Removed, 1) << "the unfinished file's .part";
    ASSERT_GE(out.reports.size(), 2u);
    EXPECT_EQ(out.reports[out.reports.size() - 2].DoneBytes, kMiB)
        << "the stop must land after the first chunk";
    // The last report counts only the bytes of files kept.
    EXPECT_EQ(out.reports.back(), (Progress{0, 2, 0, 0, 3 * kMiB + 10}));
    EXPECT_TRUE(partFiles().empty());
    EXPECT_FALSE(fs::exists(pathOf(destOf("TQ318", "big.tif"))));
}

TEST_F(RunTest, StopAfterTheLastChunkKeepsThatFile) {
    options.transfers = 1;  // one file after the other
    render("TQ318", "a.tif", 600'000);
    render("TQ318", "b.tif", 10);
    onReport = [&](const Progress& p) {
        letTheReportThrottlePass(p);
        if (p.DoneFiles == 0 && p.DoneBytes > 0) stop.request_stop();
    };
    const RunOutput out = run(job());
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_EQ(out.result.counts.Copied, 1);
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.Removed, 0);
    EXPECT_EQ(fs::file_size(pathOf(destOf("TQ318", "a.tif"))), 600'000u);
    EXPECT_TRUE(partFiles().empty());
}

// Reports inside a file come at most once per 100 ms, however fast the chunks flow.
TEST_F(RunTest, ProgressWithinAFileIsThrottled) {
    render("TQ318", "big.tif", 8 * kMiB);
    const auto started = std::chrono::steady_clock::now();
    const RunOutput out = run(job());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(out.result.error) << out.result.error.text();
    std::int64_t midFile = 0;
    for (const Progress& p : out.reports)
        if (p.DoneFiles == 0 && p.DoneBytes > 0) ++midFile;
    EXPECT_LE(midFile, elapsed / std::chrono::milliseconds(100) + 1);
    EXPECT_EQ(out.reports.back(), (Progress{1, 1, 0, 8 * kMiB, 8 * kMiB}));
}

TEST_F(ThreeFileRun, WithoutLogOrProgressCopiesTheSame) {
    const RunResult r = worker::Run(stop.get_token(), nullptr, {}, job());
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.counts.Copied, 3);
    EXPECT_EQ(fs::file_size(pathOf(destOf("TQ400", "side.png"))), 7u);
}

// ---- copies that can be trusted ----

TEST_F(ThreeFileRun, EveryCopyCarriesItsSourceTime) {
    int day = 1;
    for (const auto& [sku, name] :
         {std::pair{"TQ318", "back.tif"}, {"TQ318", "front_v02.tif"}, {"TQ400", "side.png"}})
        setModTime(srcOf(sku, name), exportTime(day++));
    ASSERT_FALSE(run(job()).result.error);
    for (const auto& [sku, name] :
         {std::pair{"TQ318", "back.tif"}, {"TQ318", "front_v02.tif"}, {"TQ400", "side.png"}}) {
        SCOPED_TRACE(name);
        const auto apart = modTimeOf(pathOf(destOf(sku, name))) - modTimeOf(srcOf(sku, name));
        EXPECT_LE(std::chrono::abs(apart), std::chrono::seconds(2));
    }
}

// An image exported again under the same name with the same size is copied again; once
// copied, nothing is copied a third time.
TEST_F(ThreeFileRun, ReExportOfTheSameSizeIsCopiedAgain) {
    for (const auto& [sku, name] :
         {std::pair{"TQ318", "back.tif"}, {"TQ318", "front_v02.tif"}, {"TQ400", "side.png"}})
        setModTime(srcOf(sku, name), exportTime());
    ASSERT_FALSE(run(job()).result.error);

    tree.file(renderRel("TQ318", "back.tif"), std::string("BACK!"));  // 5 bytes, as before
    setModTime(srcOf("TQ318", "back.tif"), exportTime(2));
    const RunOutput again = run(job());
    EXPECT_FALSE(again.result.error) << again.result.error.text();
    EXPECT_EQ(again.result.counts.Copied, 1);
    EXPECT_EQ(again.lines, (Strings{
                               "Found 2 SKU folders under 2026 › tavor_studio › luminaires",
                               "Renders: 3 files in 2 SKU folders",
                               "Copying 3 files (32 bytes)",
                               "back.tif",
                               "Copied 1 of 3 files (2 already there, 0 failed)",
                           }));
    EXPECT_EQ(readAll(pathOf(destOf("TQ318", "back.tif"))), "BACK!");
    EXPECT_TRUE(partFiles().empty());
    EXPECT_EQ(run(job()).lines.back(), "Copied 0 of 3 files (3 already there, 0 failed)");
}

// A copy the user made read-only is kept when its source changed, and the log says so; it
// counts as already there (a preview counts it so too), and the run succeeds. A changed
// file beside it that is not read-only is replaced as ever.
TEST_F(ThreeFileRun, AReadOnlyCopyIsKeptAndTheLogSaysSo) {
    ASSERT_FALSE(run(job()).result.error);
    const fs::path kept = pathOf(destOf("TQ318", "back.tif"));
    const std::string keptBytes = readAll(kept);
    tree.file(renderRel("TQ318", "back.tif"), std::string("BACK, AGAIN"));  // 11 bytes
    tree.file(renderRel("TQ400", "side.png"), std::string("SIDE, NEW"));    // 9 bytes
    const fs::perms writable = fs::status(kept).permissions();
    fs::permissions(kept, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    std::stop_source stop;
    const PreviewResult preview = Preview(stop.get_token(), job());
    const RunOutput again = run(job());
    const bool stillReadOnly =
        (fs::status(kept).permissions() & fs::perms::owner_write) == fs::perms::none;
    // Writable again, so that the temporary folder goes (Windows removes no read-only file).
    fs::permissions(kept, writable);

    EXPECT_EQ(preview.counts.AlreadyThere, 2);
    EXPECT_EQ(filesLeft(preview.counts), 1);
    EXPECT_FALSE(again.result.error) << again.result.error.text();
    EXPECT_EQ(again.result.counts.Copied, 1);
    EXPECT_EQ(again.result.counts.AlreadyThere, 2);
    EXPECT_EQ(again.lines, (Strings{
                               "Found 2 SKU folders under 2026 › tavor_studio › luminaires",
                               "Renders: 3 files in 2 SKU folders",
                               "Copying 3 files (40 bytes)",
                               "Kept back.tif: it is marked read-only, so it was not replaced",
                               "side.png",
                               "Copied 1 of 3 files (2 already there, 0 failed)",
                           }));
    EXPECT_EQ(readAll(kept), keptBytes);
    EXPECT_TRUE(stillReadOnly);
    EXPECT_EQ(readAll(pathOf(destOf("TQ400", "side.png"))), "SIDE, NEW");
    EXPECT_TRUE(partFiles().empty());
}

// The source is rewritten between planning and copying: that file fails with the reason,
// the others are copied, and nothing of it lands.
TEST_F(ThreeFileRun, SourceChangedAfterPlanningFailsThatFileOnly) {
    options.transfers = 1;  // one file after the other
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0)
            tree.file(renderRel("TQ318", "front_v02.tif"), std::string(25, 'n'));
    };
    const RunOutput out = run(job());
    EXPECT_EQ(out.result.counts.Copied, 2);
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error);
    EXPECT_EQ(out.result.counts.Failed, 1);
    EXPECT_EQ(std::vector<std::string>(out.lines.end() - 4, out.lines.end()),
              (Strings{
                  "back.tif",
                  std::string("Could not copy front_v02.tif: ") + kChangedReason,
                  "side.png",
                  "Copied 2 of 3 files (0 already there, 1 failed)",
              }));
    EXPECT_FALSE(fs::exists(pathOf(destOf("TQ318", "front_v02.tif"))));
    EXPECT_TRUE(partFiles().empty());
}

// Names that would disguise themselves in a log line (a direction override that makes
// "rtl<U+202E>gpj.tif" read as "rtlfit.jpg", a zero-width space, a leading space) are shown
// by one rule on every line that holds them: in quotes, with the hidden characters escaped.
TEST_F(RunTest, NamesThatDisguiseThemselvesAreShownExactly) {
    options.transfers = 1;  // a failure is said when it happens: one file after the other
    const std::string override = "rtl\u202Egpj.tif";
    const std::string isolated = "\u2067x\u2069.tif";
    for (const std::string& name : {std::string(" lead.tif"), override, std::string("zw\u200B.tif"),
                                    std::string("plain.tif"), isolated})
        render("TQ318", name, 4);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) fs::remove(srcOf("TQ318", isolated));
    };
    const RunOutput out = run(job());
    ASSERT_GE(out.lines.size(), 6u);
    EXPECT_EQ(
        Strings(out.lines.end() - 6, out.lines.end()),
        (Strings{R"(" lead.tif")", "plain.tif", R"("rtl\u{202E}gpj.tif")", R"("zw\u{200B}.tif")",
                 R"(Could not copy "\u{2067}x\u{2069}.tif": )" + systemMessage(kFileNotFound),
                 "Copied 4 of 5 files (0 already there, 1 failed)"}));
}

// One folder per category, run twice with a third SKU whose file has the same size and
// export time as the other two joining in between: each SKU's image is there exactly once,
// and no name moved.
TEST_F(RunTest, FlattenedNamesStayPutWhenASkuJoins) {
    Config config = job();
    config.FlattenOutput = true;
    const auto image = [&](const std::string& sku) {
        const fs::path p = tree.file(renderRel(sku, "front.tif"), "front of " + sku);
        setModTime(p, exportTime());
    };
    const std::string folder = "dest/2026/tavor_studio/luminaires/renders/";
    const auto contents = [&] {
        std::map<std::string, std::string> found;
        for (const auto& e : fs::directory_iterator(pathOf(tree.path(folder))))
            found[textOf(e.path().filename())] = readAll(e.path());
        found.erase(NameRecord::kFileName);
        return found;
    };
    image("A");
    image("C");
    ASSERT_EQ(run(config).lines.back(), "Copied 2 of 2 files (0 already there, 0 failed)");
    const std::map<std::string, std::string> first = {{"front.tif", "front of A"},
                                                      {"front_1.tif", "front of C"}};
    ASSERT_EQ(contents(), first);

    image("B");
    const RunOutput second = run(config);
    EXPECT_FALSE(second.result.error) << second.result.error.text();
    EXPECT_EQ(std::vector<std::string>(second.lines.end() - 2, second.lines.end()),
              (Strings{"front_2.tif", "Copied 1 of 3 files (2 already there, 0 failed)"}));
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"front.tif", "front of A"},
                                                              {"front_1.tif", "front of C"},
                                                              {"front_2.tif", "front of B"}}));
    EXPECT_EQ(run(config).lines.back(), "Copied 0 of 3 files (3 already there, 0 failed)");
}

// A record that makes no sense is no reason to fail: the run copies and writes a sound one.
TEST_F(RunTest, DamagedNameRecordDoesNotFailTheRun) {
    Config config = job();
    config.FlattenOutput = true;
    render("A", "front.tif", 10);
    const fs::path record =
        tree.file("dest/2026/tavor_studio/luminaires/renders/" + std::string(NameRecord::kFileName),
                  std::string("\x01\x02 not a record\n\tfront.tif\n"));
    const RunOutput out = run(config);
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 1);
    const NameRecord reread = NameRecord::parse(readAll(record));
    ASSERT_NE(reread.sourceOf("front.tif"), nullptr);
    EXPECT_EQ(*reread.sourceOf("front.tif"),
              "2026/products/tavor_studio/luminaires/A/"
              "product_images/images/renders/front.tif");
}

// ---- room on the destination's drive (a small tmpfs; needs root) ----

class RoomTest : public RunTest {
  protected:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
    }
    Config onDisk() const {
        Config c = job();
        c.DestBase = textOf(disk.root() / "pix-hauled");
        return c;
    }
    std::int64_t freeBytes() const {
        return static_cast<std::int64_t>(fs::space(disk.root()).available);
    }
    std::string onDiskOf(const std::string& sku, const std::string& name) const {
        return textOf(disk.root() / "pix-hauled/2026/tavor_studio/luminaires" / sku / "renders" /
                      name);
    }
    testing::SmallDisk disk{1 << 20};
};

TEST_F(RoomTest, PlanThatDoesNotFitCopiesNothing) {
    render("TQ318", "a.tif", 700'000);
    render("TQ318", "b.tif", 600'000);
    const std::string free = FormatBytes(freeBytes());
    const RunOutput out = run(onDisk());
    EXPECT_EQ(free, "1 MB");
    EXPECT_EQ(out.result.end, RunEnd::NotEnoughRoom);
    EXPECT_TRUE(out.result.error.is(ErrNotEnoughRoom));
    EXPECT_EQ(out.result.bytesToCopy, 1'300'000);
    EXPECT_EQ(out.result.bytesFree, freeBytes());
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_EQ(out.lines, (Strings{"Found 1 SKU folder under 2026 › tavor_studio › luminaires",
                                  "Renders: 2 files in 1 SKU folder"}));
    EXPECT_TRUE(out.reports.empty());
    EXPECT_TRUE(fs::is_empty(disk.root())) << "not even a folder is made";
}

// Only the files still to copy need room: those already there take none.
TEST_F(RoomTest, FilesAlreadyThereNeedNoRoom) {
    render("TQ318", "a.tif", 700'000);
    ASSERT_EQ(run(onDisk()).result.counts.Copied, 1);
    render("TQ318", "b.tif", 200'000);
    ASSERT_LT(freeBytes(), 900'000);
    const RunOutput out = run(onDisk());
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.lines.back(), "Copied 1 of 2 files (1 already there, 0 failed)");
}

// Another program fills the drive after the check: the file that no longer fits fails on
// its own and the run goes on with the next, which still fits.
TEST_F(RoomTest, DriveFillingDuringTheRunFailsFileByFile) {
    options.transfers = 1;  // one file after the other
    render("TQ318", "a.tif", 300'000);
    render("TQ318", "b.tif", 300'000);
    render("TQ318", "c.tif", 10);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 1 && p.Failed == 0 && !fs::exists(disk.root() / "filler")) {
            std::ofstream filler(disk.root() / "filler", std::ios::binary);
            filler << std::string(static_cast<std::size_t>(freeBytes() - 100'000), 'f');
        }
    };
    const RunOutput out = run(onDisk());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error);
    EXPECT_EQ(out.result.counts.Failed, 1);
    EXPECT_EQ(std::vector<std::string>(out.lines.end() - 4, out.lines.end()),
              (Strings{"a.tif",
                       "Could not copy b.tif: " +
                           systemMessage(std::make_error_code(std::errc::no_space_on_device)),
                       "c.tif", "Copied 2 of 3 files (0 already there, 1 failed)"}));
    EXPECT_FALSE(fs::exists(pathOf(onDiskOf("TQ318", "b.tif"))));
    EXPECT_FALSE(fs::exists(pathOf(onDiskOf("TQ318", "b.tif.part"))));
}

// ---- on a filespace that stops answering ----
#ifdef PIXHAUL_HAVE_STALLFS
using testing::StallFs;

// A file whose source turns out gone while its open hangs: no ".part" was made, so the file
// counts as failed; a stop pressed while the next file's open hangs lands before that file.
TEST_F(RunTest, StopWhileAFileFailsBeforeItsPartCountsItAsFailed) {
    options.transfers = 1;  // one file after the other
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    render("TQ318", "a.tif", 10);
    render("TQ318", "b.tif", 10);
    StallFs stall(pathOf(tree.path("vault")));
    ASSERT_TRUE(stall.mount(&why)) << why;
    Config config = job();
    config.ScanRoot = textOf(stall.mountPoint());
    const std::string renders =
        "2026/products/tavor_studio/luminaires/TQ318/product_images/images/renders/";
    const std::string hung = renders + "a.tif";
    const std::string next = renders + "b.tif";
    onReport = [&](const Progress& p) {
        if (p.DoneFiles != 0 || p.DoneBytes != 0) return;
        stall.hang(hung, StallFs::Op::Stat);
        stall.hang(next, StallFs::Op::Stat);
    };
    bool blocked = false;
    bool nextBlocked = false;
    std::jthread user([&] {
        blocked = stall.waitUntilBlocked(hung, StallFs::Op::Stat);
        fs::remove(srcOf("TQ318", "a.tif"));
        stall.release(hung);  // its open now finds the file gone
        nextBlocked = stall.waitUntilBlocked(next, StallFs::Op::Stat);
        stop.request_stop();
        stall.releaseAll();
    });
    const RunOutput out = run(config);
    user.join();
    stall.unmount();
    ASSERT_TRUE(blocked) << "the open of a.tif never reached the filespace";
    ASSERT_TRUE(nextBlocked) << "the open of b.tif never reached the filespace";
    EXPECT_TRUE(out.result.error.is(ErrCancelled));
    EXPECT_EQ(std::vector<std::string>(out.lines.end() - 2, out.lines.end()),
              (Strings{"Copying 2 files (20 bytes)",
                       "Could not copy a.tif: " + systemMessage(kFileNotFound)}));
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.Failed, 1);
    ASSERT_EQ(out.result.failedFiles.size(), 1u);
    EXPECT_EQ(textOf(pathOf(out.result.failedFiles[0].Src).filename()), "a.tif");
    EXPECT_EQ(out.reports.back(), (Progress{1, 2, 1, 0, 20}));
    EXPECT_TRUE(partFiles().empty());
}
#endif  // PIXHAUL_HAVE_STALLFS

}  // namespace
}  // namespace pixhaul::worker
