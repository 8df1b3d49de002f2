// Runs over a filespace that stops answering (the stalling FUSE filesystem): name lines keep
// the plan's order while an earlier file still opens, failures are said at once, a stop with
// several files in flight removes every ".part", a stalled file fails within the bound while
// the others land and is tried once more, and only a filespace silent as a whole ends the
// run.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "mounted_run.h"
#include "support/stallfs.h"
#include "worker/base/error.h"
#include "worker/base/paths.h"
#include "worker/base/stall_bound.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using runtest::eventually;
using runtest::MountedRun;
using runtest::RunOutput;
using testing::StallFs;
using Strings = std::vector<std::string>;

constexpr auto kPatience = 20s;  // only a broken run comes near
// Short enough to keep the tests quick, long enough that no answering file comes near it.
constexpr auto kBound = 1s;

const std::string kStalledReason = "LucidLink stopped responding while this file was read";
const std::string kOpenStalledReason = "LucidLink stopped responding while this file was opened";

// A job whose filespace is the tree's vault seen through the stalling filesystem. Each
// file sits in a SKU folder of its own (SKU folder = the file's letter), so that a hung
// lookup of one never holds up its neighbours.
class StalledRun : public MountedRun {
  protected:
    void SetUp() override {
        mountVault();
        options.stallBound = kBound;
    }

    void add(const std::string& letter, std::int64_t size) {
        render(letter, letter + ".tif", size);
    }
    // The file's path as the stalling filesystem names it.
    static std::string rel(const std::string& letter) {
        return "2026/products/tavor_studio/luminaires/" + letter +
               "/product_images/images/renders/" + letter + ".tif";
    }
    static std::string folderRel(const std::string& letter) {
        return "2026/products/tavor_studio/luminaires/" + letter + "/product_images/images/renders";
    }
    bool landed(const std::string& letter) const {
        return fs::exists(pathOf(destOf(letter, letter + ".tif")));
    }
    bool hasPart(const std::string& letter) const {
        return fs::exists(pathOf(destOf(letter, letter + ".tif.part")));
    }

    // The lines from the "Copying" line on.
    static Strings copyLines(const RunOutput& out) {
        for (std::size_t i = 0; i < out.lines.size(); ++i)
            if (out.lines[i].starts_with("Copying "))
                return Strings(out.lines.begin() + long(i) + 1, out.lines.end());
        return {};
    }
};

// While the first file still waits for its source to open, the files after it start
// copying, but their name lines wait for its own.
TEST_F(StalledRun, NameLinesWaitForAnEarlierFileStillOpening) {
    options.transfers = 4;
    for (const char* letter : {"a", "b", "c", "d"}) add(letter, 10);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hang(rel("a"), StallFs::Op::Stat);
    };
    bool othersWaited = false;
    std::jthread user([&] {
        const auto begun = [&](const char* letter) { return hasPart(letter) || landed(letter); };
        othersWaited = stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat) &&
                       eventually([&] { return begun("b") && begun("c") && begun("d"); });
        stall->releaseAll();
    });
    const RunOutput out = run(onMount());
    user.join();
    ASSERT_TRUE(othersWaited) << "b, c and d never began while a was opened";
    ASSERT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(copyLines(out), (Strings{"a.tif", "b.tif", "c.tif", "d.tif",
                                       "Copied 4 of 4 files (0 already there, 0 failed)"}));
}

// One SKU's open hangs: the other transfers copy their files to the end meanwhile (their
// lines are held back, not their bytes), and a stop then ends the run at once, while that
// open still hangs, with no ".part" left. The bound is the real one, far beyond the wait.
TEST_F(StalledRun, HungOpenHoldsBackLinesNotTheOtherCopies) {
    options.transfers = 4;
    options.stallBound = kStallBound;
    const Strings others = {"b", "c", "d", "e", "f", "g"};
    add("a", 10);
    for (const std::string& letter : others) add(letter, kChunkSize + 3);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hang(rel("a"), StallFs::Op::Stat);
    };
    bool othersLanded = false;
    std::jthread user([&] {
        othersLanded = stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat) && eventually([&] {
                           return std::all_of(others.begin(), others.end(),
                                              [&](const std::string& l) { return landed(l); });
                       });
        stop.request_stop();
    });
    const RunOutput out = run(onMount());
    const bool openStillHangs = stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat, 0s);
    user.join();
    ASSERT_TRUE(othersLanded) << "the other files waited for the hung open";
    EXPECT_TRUE(openStillHangs) << "the run returned only once the open came back";
    EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 6);
    EXPECT_EQ(copyLines(out), (Strings{"b.tif", "c.tif", "d.tif", "e.tif", "f.tif", "g.tif"}));
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.TotalFiles, 7);
    EXPECT_EQ(out.result.counts.Failed, 0);
    EXPECT_TRUE(partFiles().empty());
    EXPECT_FALSE(landed("a"));
    EXPECT_EQ(out.reports.back(),
              (Progress{6, 7, 0, 6 * (kChunkSize + 3), 6 * (kChunkSize + 3) + 10}));
}

// A file that fails while an earlier one still opens: its "Could not copy" line is said at
// once, before the earlier file's name line; the names keep the plan's order.
TEST_F(StalledRun, FailureLinesAreSaidAtOnce) {
    options.transfers = 3;
    for (const char* letter : {"a", "b", "c"}) add(letter, 10);
    std::mutex mu;
    std::condition_variable changed;
    std::int64_t failed = 0;
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0 && p.Failed == 0) {
            stall->hang(rel("a"), StallFs::Op::Stat);
            // b changes after planning: it fails as soon as it is opened.
            tree.file(renderRel("b", "b.tif"), 11);
        }
        std::lock_guard lock(mu);
        failed = p.Failed;
        changed.notify_all();
    };
    bool bFailedFirst = false;
    std::jthread user([&] {
        std::unique_lock lock(mu);
        bFailedFirst = changed.wait_for(lock, kPatience, [&] { return failed == 1; });
        lock.unlock();
        stall->releaseAll();
    });
    const RunOutput out = run(onMount());
    user.join();
    ASSERT_TRUE(bFailedFirst);
    EXPECT_EQ(copyLines(out),
              (Strings{"Could not copy b.tif: it changed while it was being copied; run again to "
                       "copy the new version",
                       "a.tif", "c.tif", "Copied 2 of 3 files (0 already there, 1 failed)"}));
}

// A stop with four files hung mid-copy, one copied and one waiting for a free slot: the
// waiting file never starts, the four ".part" files go, and the line says how many.
TEST_F(StalledRun, StopWithSeveralFilesInFlightRemovesEveryPart) {
    options.transfers = 4;
    options.stallBound = 0ms;  // the hung reads wait for the stop
    const Strings hung = {"b", "c", "d", "e"};
    for (const char* letter : {"a", "b", "c", "d", "e", "f"}) add(letter, 3 * kChunkSize);
    std::mutex mu;
    std::condition_variable changed;
    std::int64_t done = 0;
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0)
            for (const std::string& letter : hung) stall->hang(rel(letter), StallFs::Op::Read);
        std::lock_guard lock(mu);
        done = p.DoneFiles;
        changed.notify_all();
    };
    bool inFlight = false;
    std::jthread user([&] {
        std::unique_lock lock(mu);
        inFlight = changed.wait_for(lock, kPatience, [&] { return done == 1; });
        lock.unlock();
        for (const std::string& letter : hung)
            inFlight = inFlight && stall->waitUntilBlocked(rel(letter), StallFs::Op::Read);
        stop.request_stop();
    });
    const RunOutput out = run(onMount());
    user.join();
    ASSERT_TRUE(inFlight) << "a never finished, or b to e never read";
    EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 1);
    EXPECT_EQ(copyLines(out), (Strings{"a.tif"}));
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.TotalFiles, 6);
    EXPECT_EQ(out.result.counts.Removed, 4) << "the four unfinished files' .part files";
    EXPECT_TRUE(partFiles().empty());
    EXPECT_TRUE(landed("a"));
    for (const char* letter : {"b", "c", "d", "e", "f"}) EXPECT_FALSE(landed(letter)) << letter;
    // Only the bytes of the file kept count in the last report.
    EXPECT_EQ(out.reports.back(), (Progress{1, 6, 0, 3 * kChunkSize, 18 * kChunkSize}));
}

// One file's reads stop answering: it fails as stalled, its ".part" goes, and the run
// copies every other file.
TEST_F(StalledRun, StalledReadFailsThatFileAndTheRunGoesOn) {
    for (const char* letter : {"a", "b", "c", "d", "e"}) add(letter, 2 * kChunkSize + 7);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hang(rel("c"), StallFs::Op::Read);
    };
    const RunOutput out = run(onMount());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 4);
    EXPECT_EQ(counts.Failed, 1);
    EXPECT_EQ(out.result.counts.Copied, 4);
    const Strings lines = copyLines(out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Could not copy c.tif: " + kStalledReason), 1);
    EXPECT_EQ(lines.back(), "Copied 4 of 5 files (0 already there, 1 failed)");
    EXPECT_TRUE(landed("a") && landed("b") && landed("d") && landed("e"));
    EXPECT_FALSE(landed("c"));
    EXPECT_TRUE(partFiles().empty());
}

// Three files in a row stall while the files after them copy: the filespace is answering,
// so the run goes on; each stalled file is said at once and tried once more at the end.
TEST_F(StalledRun, ThreeStallsInARowDoNotEndARunTheFilespaceAnswers) {
    options.transfers = 1;
    for (const char* letter : {"a", "b", "c", "d", "e"}) add(letter, 100);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0)
            for (const char* letter : {"a", "b", "c"}) stall->hang(rel(letter), StallFs::Op::Read);
    };
    const RunOutput out = run(onMount());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 2);
    EXPECT_EQ(counts.Failed, 3);
    EXPECT_EQ(copyLines(out), (Strings{"Could not copy a.tif: " + kStalledReason,
                                       "Could not copy b.tif: " + kStalledReason,
                                       "Could not copy c.tif: " + kStalledReason, "d.tif", "e.tif",
                                       "Could not copy a.tif on a second try: " + kStalledReason,
                                       "Could not copy b.tif on a second try: " + kStalledReason,
                                       "Could not copy c.tif on a second try: " + kStalledReason,
                                       "Copied 2 of 5 files (0 already there, 3 failed)"}));
    EXPECT_EQ(out.result.end, RunEnd::Complete);
    EXPECT_EQ(out.result.counts.Failed, 3);
    EXPECT_EQ(out.result.counts.TotalFiles, 5);
    ASSERT_EQ(out.result.failedFiles.size(), 3u);
    EXPECT_EQ(textOf(pathOf(out.result.failedFiles[2].Dest).filename()), "c.tif");
    EXPECT_EQ(out.reports.back(), (Progress{5, 5, 3, 200, 500}));
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
    EXPECT_TRUE(landed("d") && landed("e"));
}

// A file whose open hung until it stalled is tried once more after the others; answering
// then, it lands, its line says it took a second try, and it no longer counts as failed.
TEST_F(StalledRun, AStalledFileThatAnswersLaterLandsOnItsSecondTry) {
    options.transfers = 2;
    for (const char* letter : {"a", "b", "c"}) add(letter, 10);
    std::mutex mu;
    std::condition_variable changed;
    std::int64_t failed = 0;
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0 && p.Failed == 0)
            stall->hang(rel("b"), StallFs::Op::Stat);
        std::lock_guard lock(mu);
        failed = std::max(failed, p.Failed);
        changed.notify_all();
    };
    bool stalled = false;
    std::jthread user([&] {
        std::unique_lock lock(mu);
        stalled = changed.wait_for(lock, kPatience, [&] { return failed == 1; });
        lock.unlock();
        stall->releaseAll();
    });
    const RunOutput out = run(onMount());
    user.join();
    ASSERT_TRUE(stalled);
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 3);
    EXPECT_EQ(copyLines(out), (Strings{"a.tif", "Could not copy b.tif: " + kOpenStalledReason,
                                       "c.tif", "b.tif (copied on a second try)",
                                       "Copied 3 of 3 files (0 already there, 0 failed)"}));
    EXPECT_EQ(out.reports.back(), (Progress{3, 3, 0, 30, 30}));
    // Nothing is left for "Try failed files again".
    EXPECT_EQ(out.result.counts.Failed, 0);
    EXPECT_TRUE(out.result.failedFiles.empty());
    EXPECT_TRUE(landed("b"));
    EXPECT_TRUE(partFiles().empty());
}

// Stalls with a file copied between them are not in a row: the run goes to its end.
TEST_F(StalledRun, StallsApartDoNotEndTheRun) {
    options.transfers = 1;
    for (const char* letter : {"a", "b", "c", "d", "e"}) add(letter, 100);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0)
            for (const char* letter : {"a", "b", "d", "e"})
                stall->hang(rel(letter), StallFs::Op::Read);
    };
    const RunOutput out = run(onMount());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 1);
    EXPECT_EQ(counts.Failed, 4);
    EXPECT_EQ(out.lines.back(), "Copied 1 of 5 files (0 already there, 4 failed)");
    EXPECT_TRUE(landed("c"));
    EXPECT_TRUE(partFiles().empty());
}

// The whole filespace stops answering with several files in flight (no open, read or close
// answers): the run ends "stopped responding", and no ".part" is left.
TEST_F(StalledRun, FilespaceThatStopsAnsweringEndsAParallelRun) {
    options.transfers = 4;
    const Strings letters = {"a", "b", "c", "d", "e", "f", "g"};
    for (const std::string& letter : letters) add(letter, kChunkSize + 1);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0)
            for (const std::string& letter : letters)
                for (StallFs::Op op : {StallFs::Op::Stat, StallFs::Op::Read, StallFs::Op::Flush})
                    stall->hang(rel(letter), op);
    };
    const RunOutput out = run(onMount());
    EXPECT_TRUE(out.result.error.is(ErrStoppedResponding)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_EQ(out.result.end, RunEnd::StoppedResponding);
    EXPECT_EQ(out.result.counts.TotalFiles, 7);
    EXPECT_EQ(out.result.failedFiles.size(), static_cast<std::size_t>(out.result.counts.Failed));
    EXPECT_TRUE(partFiles().empty());
    for (const std::string& letter : letters) EXPECT_FALSE(landed(letter)) << letter;
}

// A run that stopped responding leaves for the next try every file it did not copy: those
// that failed and those it never tried, in plan order; a run given them, once the filespace
// answers again, copies them all.
TEST_F(StalledRun, ARunThatStoppedRespondingLeavesEveryFileNotCopied) {
    options.transfers = 1;
    const Strings letters = {"a", "b", "c", "d", "e", "f", "g"};
    for (const std::string& letter : letters) add(letter, 10);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles != 1 || p.Copied != 1) return;
        for (const std::string& letter : letters)
            if (letter != "a")
                for (StallFs::Op op : {StallFs::Op::Stat, StallFs::Op::Read, StallFs::Op::Flush})
                    stall->hang(rel(letter), op);
    };
    const RunOutput first = run(onMount());
    ASSERT_EQ(first.result.end, RunEnd::StoppedResponding) << first.result.error.text();
    ASSERT_TRUE(landed("a"));
    EXPECT_LT(first.result.failedFiles.size(), 6u) << "some were never tried";
    Strings left;
    for (const PlannedCopy& file : first.result.filesLeft)
        left.push_back(textOf(pathOf(file.Dest).filename()));
    EXPECT_EQ(left, (Strings{"b.tif", "c.tif", "d.tif", "e.tif", "f.tif", "g.tif"}));

    stall->releaseAll();
    ASSERT_TRUE(eventually([&] { return partFiles().empty(); }));
    options.onlyFiles = first.result.filesLeft;
    onReport = {};
    const RunOutput again = run(onMount());
    EXPECT_EQ(again.result.end, RunEnd::Complete) << again.result.error.text();
    EXPECT_EQ(again.result.counts.Copied, 6);
    EXPECT_EQ(again.lines.back(), "Copied 6 of 6 files (0 already there, 0 failed)");
    for (const std::string& letter : letters) EXPECT_TRUE(landed(letter)) << letter;
}

// A file whose source never opens is given up once the bound has passed: it fails as
// stalled, the run copies the rest, tries it once more, and returns while the open still
// hangs.
TEST_F(StalledRun, SourceThatNeverOpensIsGivenUp) {
    options.transfers = 2;
    for (const char* letter : {"a", "b", "c"}) add(letter, 10);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hang(rel("b"), StallFs::Op::Stat);
    };
    const RunOutput out = run(onMount());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 2);
    EXPECT_EQ(counts.Failed, 1);
    EXPECT_EQ(copyLines(out),
              (Strings{"a.tif", "Could not copy b.tif: " + kOpenStalledReason, "c.tif",
                       "Could not copy b.tif on a second try: " + kOpenStalledReason,
                       "Copied 2 of 3 files (0 already there, 1 failed)"}));
    EXPECT_TRUE(stall->waitUntilBlocked(rel("b"), StallFs::Op::Stat, 0s))
        << "the run returned only once the open came back";
    EXPECT_TRUE(partFiles().empty());
}

// A tuned run takes a source that keeps it waiting as a filespace starting to stall: it
// halves the files in flight long before the bound gives that file up, and copies the rest.
TEST_F(StalledRun, ATunedRunBacksOffWhileASourceHangs) {
    options.transfers = 0;
    std::vector<int> tuned;
    onEvent = [&](const RunEvent& event) {
        if (const auto* t = std::get_if<TransfersTuned>(&event)) tuned.push_back(t->files);
    };
    const Strings letters = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (const std::string& letter : letters) add(letter, 10);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hang(rel("b"), StallFs::Op::Stat);
    };
    const RunOutput out = run(onMount());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 7);
    EXPECT_EQ(counts.Failed, 1);
    ASSERT_FALSE(tuned.empty());
    EXPECT_EQ(tuned.front(), kTransfers);
    EXPECT_LT(tuned.back(), *std::max_element(tuned.begin(), tuned.end()))
        << "halved while b kept the run waiting";
}

// ---- calls that hang at awkward moments ----

// Waits on a flag another thread sets; after kPatience it lets every hang go, so that a run
// that would otherwise wait for ever ends (and its test fails) instead.
class Watchdog {
  public:
    explicit Watchdog(StallFs& stall)
        : thread_([this, &stall] {
              std::unique_lock lock(mu_);
              if (!changed_.wait_for(lock, kPatience, [&] { return done_; })) stall.releaseAll();
          }) {}
    ~Watchdog() { done(); }
    void done() {
        std::lock_guard lock(mu_);
        done_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mu_;
    std::condition_variable changed_;
    bool done_ = false;
    std::jthread thread_;
};

// Once a file's last byte is read, its stat and its close stop answering: the file fails as
// stalled within the bound (and once more on its second try), the others land, and the run
// ends while the stat still hangs; its ".part" goes once the call returns.
TEST_F(StalledRun, StatAndFlushThatHangAfterTheLastByteAreBounded) {
    // One at a time: c starts only once b is stuck, so the filespace answers c while b waits.
    options.transfers = 1;
    for (const char* letter : {"a", "b", "c"}) add(letter, kChunkSize + 5);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hangAfterLastByte(rel("b"));
    };
    Watchdog watchdog(*stall);
    const RunOutput out = run(onMount());
    const bool statStillHangs = stall->waitUntilBlocked(rel("b"), StallFs::Op::Stat, 0s);
    watchdog.done();
    EXPECT_TRUE(statStillHangs) << "the run returned only once the stat came back";
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 2);
    EXPECT_EQ(counts.Failed, 1);
    const Strings lines = copyLines(out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Could not copy b.tif: " + kStalledReason), 1);
    EXPECT_EQ(lines.back(), "Copied 2 of 3 files (0 already there, 1 failed)");
    EXPECT_TRUE(landed("a") && landed("c"));
    EXPECT_FALSE(landed("b"));
    stall->releaseAll();
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
    EXPECT_FALSE(landed("b"));
}

// The first file's reads never answer while the others copy: a stop while its second try
// waits ends the run Stopped, though every file has already counted once.
TEST_F(StalledRun, AStopDuringASecondTryEndsStopped) {
    options.transfers = 1;
    for (const char* letter : {"a", "b", "c"}) add(letter, 10);  // one read at a time
    std::atomic<bool> failed = false;
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0 && p.Failed == 0)
            stall->hang(rel("a"), StallFs::Op::Read);
        if (p.DoneFiles == 3 && p.Failed == 1) failed = true;
    };
    bool secondTryWaits = false;
    std::jthread user([&] {
        // The first try's read stays blocked; the second try's is the second caller.
        secondTryWaits =
            eventually([&] { return failed && stall->blocked(rel("a"), StallFs::Op::Read) >= 2; });
        stop.request_stop();
    });
    Watchdog watchdog(*stall);
    const RunOutput out = run(onMount());
    user.join();
    watchdog.done();
    ASSERT_TRUE(secondTryWaits);
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 2);
    EXPECT_EQ(out.result.counts.Failed, 1);
    stall->releaseAll();
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
    EXPECT_FALSE(landed("a"));
}

// A file given up says which call kept it waiting: its open, a read, the stat after its
// last byte (part of reading it) or its close.
TEST_F(StalledRun, AStallSaysWhichCallHung) {
    struct Case {
        const char* name;
        StallFs::Op op;
        bool afterLastByte;
        std::string reason;
    };
    const Case cases[] = {{"open", StallFs::Op::Stat, false, kOpenStalledReason},
                          {"read", StallFs::Op::Read, false, kStalledReason},
                          {"stat after the last byte", StallFs::Op::Stat, true, kStalledReason},
                          {"close", StallFs::Op::Flush, true,
                           "LucidLink stopped responding while this file was closed"}};
    options.transfers = 1;
    for (const char* letter : {"a", "b"}) add(letter, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(pathOf(tree.path("dest")));
        onReport = [&](const Progress& p) {
            if (p.DoneFiles != 0 || p.DoneBytes != 0) return;
            if (c.afterLastByte) {
                stall->hangAfterLastByte(rel("a"));
            } else {
                stall->hang(rel("a"), c.op);
            }
        };
        std::jthread user([&] {
            // The stat after the last byte answers; the close then hangs.
            if (c.op == StallFs::Op::Flush && stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat))
                stall->release(rel("a"), StallFs::Op::Stat);
        });
        Watchdog watchdog(*stall);
        const RunOutput out = run(onMount());
        user.join();
        watchdog.done();
        const Strings lines = copyLines(out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Could not copy a.tif: " + c.reason);
        EXPECT_EQ(out.result.counts.Copied, 1);
        stall->releaseAll();
        EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
    }
}

// A copy let go while its close hangs past the bound is tried once more; that second try
// makes a ".part" of the same name. When the first close returns at last, the let-go copy
// removes only the ".part" it made itself, so the second try still lands.
TEST_F(StalledRun, ALetGoCopyLeavesItsSecondTrysPart) {
    options.transfers = 1;
    options.stallBound = 3s;  // room for the second try to wait below
    add("a", kChunkSize + 5);
    add("b", 10);  // answers while a's close hangs: a stalls, the filespace does not
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0 && p.Failed == 0)
            stall->hangAfterLastByte(rel("a"));
    };
    bool secondTryWaits = false;
    std::jthread user([&] {
        // The stat after the last byte answers; the close then hangs.
        if (!stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat, kPatience)) return;
        stall->release(rel("a"), StallFs::Op::Stat);
        if (!stall->waitUntilBlocked(rel("a"), StallFs::Op::Flush, kPatience)) return;
        // The second try waits for its bytes, its ".part" made.
        stall->slowRead(rel("a"), kChunkSize);
        secondTryWaits = stall->waitUntilBlocked(rel("a"), StallFs::Op::Read, kPatience) &&
                         eventually([&] { return hasPart("a"); });
        // The first close returns: its copy, let go long ago, ends now.
        stall->release(rel("a"), StallFs::Op::Flush);
        eventually([&] { return !hasPart("a"); }, 1s);  // what the fault did, if it does
        stall->release(rel("a"), StallFs::Op::Read);
    });
    Watchdog watchdog(*stall);
    const RunOutput out = run(onMount());
    user.join();
    watchdog.done();
    ASSERT_TRUE(secondTryWaits);
    EXPECT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 2);
    EXPECT_EQ(out.result.counts.Failed, 0);
    EXPECT_TRUE(landed("a"));
    EXPECT_TRUE(partFiles().empty());
}

// The same across two runs in one process: a stop lets a copy go while its close hangs,
// and the next run, started at once, makes a ".part" of the same name; the first close
// returning at last leaves it alone, and the second run lands the file.
TEST_F(StalledRun, ALetGoCopyLeavesTheNextRunsPart) {
    options.transfers = 1;
    options.stallBound = kStallBound;
    add("a", kChunkSize + 5);
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) stall->hangAfterLastByte(rel("a"));
    };
    std::jthread user([&] {
        if (!stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat, kPatience)) return;
        stall->release(rel("a"), StallFs::Op::Stat);
        if (stall->waitUntilBlocked(rel("a"), StallFs::Op::Flush, kPatience)) stop.request_stop();
    });
    Watchdog watchdog(*stall);
    const RunOutput first = run(onMount());
    user.join();
    ASSERT_EQ(first.result.end, RunEnd::Stopped);

    stop = std::stop_source();
    onReport = nullptr;
    stall->slowRead(rel("a"), kChunkSize);
    bool nextRunWaits = false;
    std::jthread next([&] {
        nextRunWaits = stall->waitUntilBlocked(rel("a"), StallFs::Op::Read, kPatience) &&
                       eventually([&] { return hasPart("a"); });
        stall->release(rel("a"), StallFs::Op::Flush);
        eventually([&] { return !hasPart("a"); }, 1s);  // what the fault did, if it does
        stall->release(rel("a"), StallFs::Op::Read);
    });
    const RunOutput second = run(onMount());
    next.join();
    watchdog.done();
    ASSERT_TRUE(nextRunWaits);
    EXPECT_EQ(second.result.end, RunEnd::Complete) << second.result.error.text();
    EXPECT_EQ(second.result.counts.Copied, 1);
    EXPECT_TRUE(landed("a"));
    EXPECT_TRUE(partFiles().empty());
}

// A stop is seen within a second whatever call on the filespace hangs: the open, a read, the
// stat after the last byte or the close. The bound is the real one, far beyond the wait.
TEST_F(StalledRun, StopIsSeenWhateverCallHangs) {
    struct Case {
        const char* name;
        StallFs::Op op;
        bool afterLastByte;
        // ".part" files the stop counts as removed: one whose copy is let go in its call is
        // still there when the run ends.
        std::int64_t removed;
    };
    const Case cases[] = {{"open", StallFs::Op::Stat, false, 0},
                          {"read", StallFs::Op::Read, false, 1},
                          {"stat after the last byte", StallFs::Op::Stat, true, 0},
                          {"close", StallFs::Op::Flush, true, 0}};
    options.transfers = 1;
    options.stallBound = kStallBound;
    add("a", kChunkSize + 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop = std::stop_source();
        fs::remove_all(pathOf(tree.path("dest")));
        onReport = [&](const Progress& p) {
            if (p.DoneFiles != 0 || p.DoneBytes != 0) return;
            if (c.afterLastByte) {
                stall->hangAfterLastByte(rel("a"));
            } else {
                stall->hang(rel("a"), c.op);
            }
        };
        std::chrono::steady_clock::time_point stopped{};
        bool blocked = false;
        std::jthread user([&] {
            if (c.op == StallFs::Op::Flush) {
                // The stat after the last byte answers; the close then hangs.
                if (stall->waitUntilBlocked(rel("a"), StallFs::Op::Stat))
                    stall->release(rel("a"), StallFs::Op::Stat);
            }
            blocked = stall->waitUntilBlocked(rel("a"), c.op);
            stopped = std::chrono::steady_clock::now();
            stop.request_stop();
        });
        Watchdog watchdog(*stall);
        const RunOutput out = run(onMount());
        const auto returned = std::chrono::steady_clock::now();
        user.join();
        const bool stillHangs = stall->waitUntilBlocked(rel("a"), c.op, 0s);
        watchdog.done();
        ASSERT_TRUE(blocked);
        EXPECT_TRUE(stillHangs) << "the run returned only once the call came back";
        EXPECT_LT(returned - stopped, 1s);
        EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
        EXPECT_EQ(out.result.end, RunEnd::Stopped);
        EXPECT_EQ(out.result.counts.TotalFiles, 1);
        EXPECT_EQ(out.result.counts.Copied, 0);
        EXPECT_EQ(out.result.counts.Removed, c.removed);
        stall->releaseAll();
        EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
        EXPECT_FALSE(landed("a"));
    }
}

// Four SKU folders of five images, the first folder's opens never answering, with the tuned
// start: the copies stuck there hold no slot, so the other folders' files all land while
// those opens still hang. The bound is the real one: nothing is given up meanwhile.
TEST_F(StalledRun, OneStuckFolderNeverHoldsBackTheHealthyOnes) {
    options.transfers = 0;
    options.stallBound = kStallBound;
    const Strings skus = {"SKU100", "SKU101", "SKU102", "SKU103"};
    for (const std::string& sku : skus)
        for (int i = 0; i < 5; ++i) render(sku, "r" + std::to_string(i) + ".tif", 1000);
    const auto relOf = [](const std::string& sku, int i) {
        return "2026/products/tavor_studio/luminaires/" + sku + "/product_images/images/renders/r" +
               std::to_string(i) + ".tif";
    };
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0)
            for (int i = 0; i < 5; ++i) stall->hang(relOf(skus[0], i), StallFs::Op::Stat);
    };
    bool healthyLanded = false;
    bool stuckStillHangs = false;
    std::jthread user([&] {
        healthyLanded = eventually([&] {
            for (std::size_t s = 1; s < skus.size(); ++s)
                for (int i = 0; i < 5; ++i)
                    if (!fs::exists(pathOf(destOf(skus[s], "r" + std::to_string(i) + ".tif"))))
                        return false;
            return true;
        });
        stuckStillHangs = stall->waitUntilBlocked(relOf(skus[0], 0), StallFs::Op::Stat, 0s);
        stop.request_stop();
    });
    const RunOutput out = run(onMount());
    user.join();
    EXPECT_TRUE(healthyLanded) << "the stuck folder held back the others";
    EXPECT_TRUE(stuckStillHangs);
    EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 15);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(fs::exists(pathOf(destOf(skus[0], "r" + std::to_string(i) + ".tif"))));
}

// ---- while planning ----

// A category folder whose listing never answers is left out while the filespace answers:
// the other SKU folders are copied, a note says which folder was not read, and the result
// names it; the run returns while that listing still hangs.
TEST_F(StalledRun, AHungListingLeavesOutItsFolderAlone) {
    for (const char* letter : {"a", "b", "c"}) add(letter, 10);
    stall->hang(folderRel("b"), StallFs::Op::List);
    const RunOutput out = run(onMount());
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 2);
    EXPECT_EQ(out.result.foldersNotRead, Strings{"b"});
    const std::string note = "Note: LucidLink did not answer while " +
                             textOf(stall->path("2026/products/tavor_studio/luminaires/b")) +
                             " was read; its files are left out";
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(), note), out.lines.end())
        << ::testing::PrintToString(out.lines);
    EXPECT_TRUE(stall->waitUntilBlocked(folderRel("b"), StallFs::Op::List, 0s))
        << "the run returned only once the listing came back";
    EXPECT_TRUE(landed("a") && landed("c"));
}

// The filespace silent as a whole still ends planning, and the run, with the same error as
// stalled copies: every SKU folder's listing hangs, or one hangs and then the mount itself
// no longer answers. Nothing is copied and no line is sent.
TEST_F(StalledRun, AFilespaceSilentWhileListingEndsThePlanning) {
    for (const bool mountToo : {false, true}) {
        SCOPED_TRACE(mountToo ? "one listing, then the mount" : "every listing");
        for (const char* letter : {"a", "b", "c"}) add(letter, 10);
        for (const char* letter : {"a", "b", "c"})
            if (!mountToo || std::string(letter) == "b")
                stall->hang(folderRel(letter), StallFs::Op::List);
        std::jthread silence([&] {
            if (mountToo && stall->waitUntilBlocked(folderRel("b"), StallFs::Op::List))
                stall->hang("", StallFs::Op::Stat);
        });
        const RunOutput out = run(onMount());
        silence.join();
        EXPECT_TRUE(out.result.error.is(ErrStoppedResponding)) << out.result.error.text();
        EXPECT_EQ(out.result.end, RunEnd::StoppedResponding);
        EXPECT_EQ(out.result.counts.Copied, 0);
        EXPECT_TRUE(out.lines.empty()) << ::testing::PrintToString(out.lines);
        stall->releaseAll();
    }
}

// A stop while a listing hangs ends planning at once, whatever the bound.
TEST_F(StalledRun, StopDuringAHungListing) {
    options.stallBound = 0ms;
    for (const char* letter : {"a", "b"}) add(letter, 10);
    stall->hang(folderRel("a"), StallFs::Op::List);
    std::jthread user([&] {
        if (stall->waitUntilBlocked(folderRel("a"), StallFs::Op::List)) stop.request_stop();
    });
    const RunOutput out = run(onMount());
    user.join();
    EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_EQ(out.result.counts.TotalFiles, 0) << "stopped before the copy began";
    EXPECT_TRUE(out.lines.empty());
}

}  // namespace
}  // namespace pixhaul::worker
