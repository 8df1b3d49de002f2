// Runs that copy several files at once, on local files: every file lands once, name lines
// keep the plan's order, a failure is counted once, and the counters only move forward.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "run_fixture.h"
#include "support/fixture_tree.h"
#include "worker/base/error.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;

// What opening a file that is gone fails with, in the platform's own terms (on Windows
// ERROR_FILE_NOT_FOUND, 2).
#ifdef _WIN32
const std::error_code kFileNotFound(2, std::system_category());
#else
const std::error_code kFileNotFound = std::make_error_code(std::errc::no_such_file_or_directory);
#endif
using runtest::RunOutput;
using runtest::RunTest;
using testing::readAll;
using Strings = std::vector<std::string>;

constexpr std::int64_t kMiB = 1 << 20;

struct Planned {
    std::string sku, name;
    std::int64_t size;
};

// Eight SKU folders of five renders each, from empty files to files of several chunks, in
// the order the plan lists them (SKU folders, then names, byte-wise).
class ParallelRun : public RunTest {
  protected:
    void SetUp() override {
        options.transfers = 4;
        const std::int64_t sizes[] = {0, 10, 70'000, kMiB + 3, 2 * kMiB + 100};
        for (int s = 0; s < 8; ++s) {
            for (int f = 0; f < 5; ++f) {
                const Planned p{"SKU" + std::to_string(s), "r" + std::to_string(f) + ".tif",
                                sizes[(s + f) % 5]};
                render(p.sku, p.name, p.size);
                files.push_back(p);
                totalBytes += p.size;
            }
        }
    }

    Strings nameLinesExcept(const std::string& left) const {
        Strings names;
        for (const Planned& p : files)
            if (p.name + p.sku != left) names.push_back(p.name);
        return names;
    }

    // The name lines among a run's lines, in the order sent.
    static Strings nameLinesOf(const RunOutput& out) {
        Strings names;
        for (const std::string& line : out.lines)
            if (line.ends_with(".tif") && line.find(' ') == std::string::npos)
                names.push_back(line);
        return names;
    }

    // Done files never go back, and bytes stay within the total.
    static void expectCountersMoveForward(const RunOutput& out) {
        for (std::size_t i = 1; i < out.reports.size(); ++i) {
            SCOPED_TRACE("report " + std::to_string(i));
            EXPECT_GE(out.reports[i].DoneFiles, out.reports[i - 1].DoneFiles);
            EXPECT_GE(out.reports[i].Failed, out.reports[i - 1].Failed);
            EXPECT_LE(out.reports[i].DoneBytes, out.reports[i].TotalBytes);
        }
    }

    std::vector<Planned> files;
    std::int64_t totalBytes = 0;
};

TEST_F(ParallelRun, EveryFileLandsAndNameLinesKeepThePlanOrder) {
    const RunOutput out = run(job());
    ASSERT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 40);
    EXPECT_EQ(nameLinesOf(out), nameLinesExcept(""));
    EXPECT_EQ(out.lines.back(), "Copied 40 of 40 files (0 already there, 0 failed)");
    EXPECT_EQ(out.lines.size(), 3 + 40 + 1u) << "Found, category, Copying, names, Copied";
    for (const Planned& p : files) {
        SCOPED_TRACE(p.sku + "/" + p.name);
        EXPECT_TRUE(readAll(pathOf(destOf(p.sku, p.name))) == readAll(srcOf(p.sku, p.name)));
    }
    EXPECT_TRUE(partFiles().empty());
    ASSERT_GE(out.reports.size(), 41u);
    EXPECT_EQ(out.reports.front(), (Progress{0, 40, 0, 0, totalBytes}));
    EXPECT_EQ(out.reports.back(), (Progress{40, 40, 0, totalBytes, totalBytes}));
    expectCountersMoveForward(out);
}

// One source gone after planning: that file fails once and every other file lands.
TEST_F(ParallelRun, OneFailingFileIsCountedOnceAndTheRestLand) {
    const Planned& gone = files[17];
    onReport = [&](const Progress& p) {
        if (p.DoneFiles == 0 && p.DoneBytes == 0) fs::remove(srcOf(gone.sku, gone.name));
    };
    const RunOutput out = run(job());
    EXPECT_EQ(out.result.counts.Copied, 39);
    ASSERT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_FALSE(out.result.error) << "the end and the counts tell of the failed files";
    const Progress& counts = out.result.counts;
    EXPECT_EQ(counts.Copied, 39);
    EXPECT_EQ(counts.AlreadyThere, 0);
    EXPECT_EQ(counts.Failed, 1);
    EXPECT_EQ(counts.TotalFiles, 40);
    const auto failures =
        std::count_if(out.lines.begin(), out.lines.end(),
                      [](const std::string& l) { return l.starts_with("Could not copy "); });
    EXPECT_EQ(failures, 1);
    EXPECT_NE(std::find(out.lines.begin(), out.lines.end(),
                        "Could not copy " + gone.name + ": " + systemMessage(kFileNotFound)),
              out.lines.end());
    EXPECT_EQ(nameLinesOf(out), nameLinesExcept(gone.name + gone.sku));
    EXPECT_EQ(out.lines.back(), "Copied 39 of 40 files (0 already there, 1 failed)");
    for (const Planned& p : files) {
        if (&p == &gone) continue;
        EXPECT_TRUE(readAll(pathOf(destOf(p.sku, p.name))) == readAll(srcOf(p.sku, p.name)))
            << p.sku << "/" << p.name;
    }
    EXPECT_FALSE(fs::exists(pathOf(destOf(gone.sku, gone.name))));
    EXPECT_TRUE(partFiles().empty());
    EXPECT_EQ(out.reports.back(), (Progress{40, 40, 1, totalBytes - gone.size, totalBytes}));
    expectCountersMoveForward(out);
}

#if defined(_WIN32) || defined(__linux__)
// The calling thread's priority and id; the priority a thread that gives way has.
#ifdef _WIN32
int priorityHere() { return GetThreadPriority(GetCurrentThread()); }
unsigned long threadHere() { return GetCurrentThreadId(); }
int givenWay() { return THREAD_PRIORITY_BELOW_NORMAL; }
#else
int priorityHere() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }
pid_t threadHere() { return gettid(); }
int givenWay() { return std::min(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())) + 10, 19); }
#endif

// A run that gives way runs below the program's priority, in the threads that copy too, so
// the window beside it keeps the processor; a run that does not leaves priorities alone.
TEST_F(ParallelRun, ARunThatGivesWayCopiesBelowTheProgramsPriority) {
    const int program = priorityHere();
    for (const bool giveWay : {false, true}) {
        SCOPED_TRACE(giveWay ? "gives way" : "does not");
        options.giveWay = giveWay;
        std::mutex mu;
        std::set<int> priorities;
        std::set<decltype(threadHere())> threads;
        onReport = [&](const Progress&) {
            std::lock_guard lock(mu);
            priorities.insert(priorityHere());
            threads.insert(threadHere());
        };
        decltype(threadHere()) runner = 0;
        std::thread([&] {
            runner = threadHere();
            run(job());
        }).join();
        fs::remove_all(pathOf(tree.path("dest")));
        threads.erase(runner);
        EXPECT_FALSE(threads.empty()) << "reports come from the threads that copy";
        EXPECT_EQ(priorities, std::set<int>{giveWay ? givenWay() : program});
    }
}
#endif

// The files being copied, as the run tells them: each file begins once and ends once, never
// more files at once than the run copies at once, and none is left in flight; a file that
// is already there never begins.
TEST_F(ParallelRun, ItTellsWhichFilesAreBeingCopied) {
    std::mutex mu;
    std::map<std::int64_t, int> began, ended;
    std::set<std::int64_t> inFlight;
    std::size_t most = 0;
    onEvent = [&](const RunEvent& event) {
        const auto* file = std::get_if<FileEvent>(&event);
        if (!file) return;
        const std::int64_t index = file->index;
        std::lock_guard lock(mu);
        if (file->step == FileStep::Begun) {
            ++began[index];
            inFlight.insert(index);
            most = std::max(most, inFlight.size());
        } else {
            ++ended[index];
            inFlight.erase(index);
        }
    };
    ASSERT_FALSE(run(job()).result.error);
    EXPECT_EQ(began.size(), files.size());
    for (const auto& [index, times] : began) {
        SCOPED_TRACE(index);
        EXPECT_EQ(times, 1);
        EXPECT_EQ(ended[index], 1);
    }
    EXPECT_TRUE(inFlight.empty());
    EXPECT_LE(most, 4u);
    began.clear();
    ended.clear();
    ASSERT_FALSE(run(job()).result.error);
    EXPECT_TRUE(began.empty()) << "every file was already there";
}

// Run again: every file is already there, whatever the number of copies at once.
TEST_F(ParallelRun, SecondRunFindsEveryFileAlreadyThere) {
    const RunOutput first = run(job());
    ASSERT_FALSE(first.result.error) << first.result.error.text() << "\n"
                                     << ::testing::PrintToString(first.lines);
    const RunOutput again = run(job());
    EXPECT_FALSE(again.result.error) << again.result.error.text();
    EXPECT_EQ(again.result.counts.Copied, 0);
    EXPECT_TRUE(nameLinesOf(again).empty());
    EXPECT_EQ(again.lines.back(), "Copied 0 of 40 files (40 already there, 0 failed)");
    EXPECT_EQ(again.reports.back(), (Progress{40, 40, 0, totalBytes, totalBytes}));
}

}  // namespace
}  // namespace pixhaul::worker
