// A filespace that goes away mid-copy (unmounted, its empty mount folder left behind) and
// comes back: the run waits for it instead of failing the files left, the file in flight goes
// back to the queue with its ".part" removed, and once it is mounted again every file lands and
// none counts as failed. A file that is gone while the filespace is there still fails, and a
// stop while the run waits ends it stopped. (Which causes make a run look at its mount:
// filespace_gone_test.cpp.)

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

constexpr std::int64_t kFiles = 8;
constexpr std::int64_t kHeld = 3;  // the file in flight when the filespace goes

std::string sku(std::int64_t i) { return std::string(1, static_cast<char>('a' + i)); }

class FilespaceAway : public MountedRun {
  protected:
    void SetUp() override {
        mountVault();
        options.transfers = 1;
        options.readsAhead = 1;
        options.filespaceRecheck = 50ms;
        for (std::int64_t i = 0; i < kFiles; ++i)
            render(sku(i), sku(i) + ".tif", i == kHeld ? 3 * kChunkSize : 10);
    }
    void TearDown() override {
        if (stall) stall->releaseAll();
        if (job) job->stop();
        if (reader.joinable()) reader.join();
        job.reset();
        MountedRun::TearDown();
    }

    static std::string rel(std::int64_t i) {
        return "2026/products/tavor_studio/luminaires/" + sku(i) +
               "/product_images/images/renders/" + sku(i) + ".tif";
    }
    bool landed(std::int64_t i) const {
        return fs::exists(pathOf(destOf(sku(i), sku(i) + ".tif")));
    }

    // Starts the run and waits until the files before kHeld have landed and kHeld's reads are
    // held by the filespace.
    void startHeldInARead() {
        stall->slowRead(rel(kHeld), 64 * 1024);
        job.emplace(onMount(), options);
        reader = std::thread([this] {
            while (std::optional<RunEvent> event = job->next()) {
                std::lock_guard lock(mu);
                events.push_back(std::move(*event));
            }
        });
        ASSERT_TRUE(stall->waitUntilBlocked(rel(kHeld), StallFs::Op::Read));
    }

    template <class Event>
    std::vector<Event> told() {
        std::lock_guard lock(mu);
        std::vector<Event> found;
        for (const RunEvent& e : events)
            if (const auto* one = std::get_if<Event>(&e)) found.push_back(*one);
        return found;
    }
    std::int64_t failedEvents() {
        std::int64_t n = 0;
        for (const FileEvent& f : told<FileEvent>()) n += f.step == FileStep::Failed;
        return n;
    }
    std::optional<RunResult> ended() {
        std::lock_guard lock(mu);
        if (events.empty() || !std::holds_alternative<RunEnded>(events.back())) return {};
        return std::get<RunEnded>(events.back()).result;
    }

    std::optional<RunJob> job;
    std::thread reader;
    std::mutex mu;
    std::vector<RunEvent> events;  // guarded by mu
};

TEST_F(FilespaceAway, WaitsWhileItIsGoneAndCopiesEveryFileOnceItIsBack) {
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    stall->disconnect();
    ASSERT_TRUE(eventually([&] { return !told<FilespaceLost>().empty(); }));
    const Progress atLoss = told<FilespaceLost>().front().counts;
    EXPECT_EQ(atLoss.DoneFiles, kHeld) << "the files before the one in flight were copied";
    EXPECT_EQ(atLoss.TotalFiles, kFiles);
    EXPECT_EQ(atLoss.Failed, 0);
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }))
        << "the file in flight went back to the queue without its .part";

    // Gone for many looks at the mount: nothing fails and the run does not end.
    const auto until = std::chrono::steady_clock::now() + 20 * options.filespaceRecheck;
    eventually([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(failedEvents(), 0);
    EXPECT_FALSE(ended());
    EXPECT_TRUE(told<FilespaceBack>().empty());

    std::string why;
    ASSERT_TRUE(stall->mount(&why)) << why;
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_FALSE(result.error) << result.error.text();
    EXPECT_EQ(result.counts.Copied, kFiles) << "the end counts are the whole run's";
    EXPECT_EQ(result.counts.Failed, 0);
    EXPECT_EQ(result.counts.DoneFiles, kFiles);
    EXPECT_EQ(result.counts.DoneBytes, result.counts.TotalBytes);
    EXPECT_TRUE(result.failedFiles.empty());
    for (std::int64_t i = 0; i < kFiles; ++i) EXPECT_TRUE(landed(i)) << sku(i);
    EXPECT_EQ(told<FilespaceLost>().size(), 1u);
    EXPECT_EQ(told<FilespaceBack>().size(), 1u);
    EXPECT_EQ(failedEvents(), 0);
    EXPECT_TRUE(partFiles().empty());
}

// The folder of the file in flight was held open on the mount that went: the files after it
// in that folder are opened in the folder as it is mounted again.
TEST_F(FilespaceAway, FilesInTheFolderHeldWhenItWentLandOnceItIsBack) {
    for (const char* name : {"e.tif", "f.tif", "g.tif"}) render(sku(kHeld), name, 10);
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    stall->disconnect();
    ASSERT_TRUE(eventually([&] { return !told<FilespaceLost>().empty(); }));
    std::string why;
    ASSERT_TRUE(stall->mount(&why)) << why;
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(result.counts.Failed, 0);
    EXPECT_EQ(result.counts.Copied, kFiles + 3);
    for (const char* name : {"e.tif", "f.tif", "g.tif"})
        EXPECT_TRUE(fs::exists(pathOf(destOf(sku(kHeld), name)))) << name;
}

// Several copies in flight when it goes: each goes back to the queue, none fails.
TEST_F(FilespaceAway, EveryCopyInFlightGoesBackAndLandsOnceItIsBack) {
    options.transfers = 4;
    const std::string late[] = {"y", "z"};
    for (const std::string& folder : late) {
        render(folder, folder + ".tif", 3 * kChunkSize);
        stall->slowRead("2026/products/tavor_studio/luminaires/" + folder +
                            "/product_images/images/renders/" + folder + ".tif",
                        64 * 1024);
    }
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    for (const std::string& folder : late)
        ASSERT_TRUE(stall->waitUntilBlocked("2026/products/tavor_studio/luminaires/" + folder +
                                                "/product_images/images/renders/" + folder + ".tif",
                                            StallFs::Op::Read));
    stall->disconnect();
    ASSERT_TRUE(eventually([&] { return !told<FilespaceLost>().empty(); }));
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
    std::string why;
    ASSERT_TRUE(stall->mount(&why)) << why;
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(result.counts.Failed, 0);
    EXPECT_EQ(result.counts.Copied, kFiles + 2);
    EXPECT_EQ(failedEvents(), 0);
    for (const std::string& folder : late)
        EXPECT_TRUE(fs::exists(pathOf(destOf(folder, folder + ".tif")))) << folder;
}

TEST_F(FilespaceAway, AStopWhileItWaitsEndsTheRunStopped) {
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    stall->disconnect();
    ASSERT_TRUE(eventually([&] { return !told<FilespaceLost>().empty(); }));
    job->stop();
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Stopped);
    EXPECT_EQ(result.counts.Copied, kHeld);
    EXPECT_EQ(result.counts.Failed, 0);
    EXPECT_TRUE(told<FilespaceBack>().empty());
    EXPECT_TRUE(eventually([&] { return partFiles().empty(); }));
}

TEST_F(FilespaceAway, AFileGoneWhileTheFilespaceIsThereStillFails) {
    ASSERT_NO_FATAL_FAILURE(startHeldInARead());
    fs::remove(pathOf(tree.path("vault/" + rel(kHeld + 1))));
    stall->release(rel(kHeld), StallFs::Op::Read);
    stall->releaseAll();
    ASSERT_TRUE(eventually([&] { return ended().has_value(); }));
    const RunResult result = *ended();
    EXPECT_EQ(result.end, RunEnd::Complete);
    EXPECT_EQ(result.counts.Copied, kFiles - 1);
    EXPECT_EQ(result.counts.Failed, 1);
    EXPECT_TRUE(told<FilespaceLost>().empty());
}

}  // namespace
}  // namespace pixhaul::worker
