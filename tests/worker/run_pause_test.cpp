// A run paused mid-copy on the stalling filesystem: while paused no further call reaches the
// filespace, its ".part" stays, nothing is given up for the time paused (even a read held by
// the filespace for longer than the stall bound), and resuming copies every file; a stop
// while paused ends the run stopped and removes the unfinished file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "mounted_run.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/run_job.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using runtest::eventually;
using runtest::MountedRun;
using testing::StallFs;

// Short, so that a pause outlasts it many times over within the test.
constexpr auto kBound = 300ms;

class PausedRun : public MountedRun {
  protected:
    void SetUp() override {
        mountVault();
        options.stallBound = kBound;
        options.transfers = 1;
        options.readsAhead = 1;
        for (const char* letter : {"a", "b", "c"})
            render(letter, std::string(letter) + ".tif", letter[0] == 'a' ? 3 * kChunkSize : 10);
    }
    void TearDown() override {
        if (stall) stall->releaseAll();
        if (job) job->stop();
        if (reader.joinable()) reader.join();  // the run's end closes its events
        job.reset();
        MountedRun::TearDown();
    }

    static std::string rel(const std::string& letter) {
        return "2026/products/tavor_studio/luminaires/" + letter +
               "/product_images/images/renders/" + letter + ".tif";
    }
    bool landed(const std::string& letter) const {
        return fs::exists(pathOf(destOf(letter, letter + ".tif")));
    }

    // Starts the run with a reader that keeps its events, and waits until a.tif's first read
    // is held by the filespace.
    void startHeldInARead() {
        stall->slowRead(rel("a"), 64 * 1024);
        job.emplace(onMount(), options);
        reader = std::thread([this] {
            while (std::optional<RunEvent> event = job->next()) {
                std::lock_guard lock(mu);
                events.push_back(std::move(*event));
            }
        });
        ASSERT_TRUE(stall->waitUntilBlocked(rel("a"), StallFs::Op::Read));
    }

    template <class Event>
    std::size_t count() {
        std::lock_guard lock(mu);
        std::size_t n = 0;
        for (const RunEvent& e : events) n += std::holds_alternative<Event>(e);
        return n;
    }
    std::int64_t failedOrBegun() {
        std::lock_guard lock(mu);
        std::int64_t n = 0;
        for (const RunEvent& e : events)
            if (const auto* f = std::get_if<FileEvent>(&e))
                n += f->step == FileStep::Failed || (f->step == FileStep::Begun && f->index != 0);
        return n;
    }
    std::optional<RunResult> ended() {
        std::lock_guard lock(mu);
        if (events.empty() || !std::holds_alternative<RunEnded>(events.back())) return {};
        return std::get<RunEnded>(events.back()).result;
    }
    // Lets `span` pass (a pause is made to outlast the bound), looking all the while.
    static void letPass(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        eventually([&] { return std::chrono::steady_clock::now() >= until; });
    }

    std::optional<RunJob> job;
    std::thread reader;
    std::mutex mu;
    std::vector<RunEvent> events;  // guarded by mu
};

TEST_F(PausedRun, MakesNoCallWhilePausedGivesNothingUpAndCopiesEverythingOnceResumed) {
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    job->pause();
    ASSERT_TRUE(eventually([&] { return count<Paused>() == 1; }));
    // The filespace holds the read for several stall bounds: paused time does not count.
    letPass(3 * kBound);
    stall->release(rel("a"), StallFs::Op::Read);
    // The read under way returns; the next would find nothing in its way, yet none is made.
    letPass(3 * kBound);
    EXPECT_FALSE(landed("a"));
    EXPECT_EQ(partFiles().size(), 1u) << "the paused copy keeps its .part";
    EXPECT_EQ(failedOrBegun(), 0) << "a file failed or began while paused";
    EXPECT_FALSE(ended());

    job->resume();
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_FALSE(result.error) << result.error.text();
    EXPECT_EQ(result.counts.Copied, 3);
    EXPECT_EQ(result.counts.Failed, 0);
    for (const char* letter : {"a", "b", "c"}) EXPECT_TRUE(landed(letter)) << letter;
    EXPECT_EQ(count<Resumed>(), 1u);
    EXPECT_TRUE(partFiles().empty());
}

TEST_F(PausedRun, AStopWhilePausedEndsStoppedAndRemovesTheUnfinishedFile) {
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    job->pause();
    stall->release(rel("a"), StallFs::Op::Read);
    letPass(kBound);
    job->stop();
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Stopped);
    EXPECT_TRUE(result.error.is(ErrCancelled)) << result.error.text();
    EXPECT_EQ(result.counts.Copied, 0);
    EXPECT_EQ(result.counts.Removed, 1);
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
    for (const char* letter : {"a", "b", "c"}) EXPECT_FALSE(landed(letter)) << letter;
    EXPECT_EQ(count<Resumed>(), 0u) << "a stop ends the pause without resuming";
}

}  // namespace
}  // namespace pixhaul::worker
