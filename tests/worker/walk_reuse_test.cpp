// A run that takes up the preview's walk of the filespace (SharedWalk) instead of walking it
// again: only for the very same job and a walk younger than kWalkReuse, joined while it
// still walks, never stopped by the preview letting go, and with the destination looked at
// anew. The filespace is the stalling FUSE filesystem in latency mode, whose server counts
// every metadata call (lookups, listings): a run that walks again makes some, a run that
// takes up the walk of a job whose files are all there already makes none.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "mounted_run.h"
#include "support/stallfs.h"
#include "worker/base/catalog.h"
#include "worker/base/paths.h"
#include "worker/copying/preview.h"
#include "worker/copying/run_job.h"
#include "worker/planning/shared_walk.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using runtest::eventually;
using runtest::MountedRun;
using runtest::RunOutput;
using testing::StallFs;

// Every metadata call reaches the server (the kernel keeps nothing), so each one is counted.
constexpr StallFs::Latency kCounted{0us, 0us, 1ms, 0ms};
const std::string kSkusRel = "2026/products/tavor_studio/luminaires";

// A clock the test moves by hand.
struct HandClock {
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>();
    WalkClock clock() const {
        return [now = now] { return *now; };
    }
    void advance(std::chrono::steady_clock::duration by) const { *now += by; }
};

class WalkReuse : public MountedRun {
  protected:
    void SetUp() override {
        render("TQ318", "front.tif", 10);
        render("TQ318", "back.tif", 5);
        render("TQ400", "side.png", 7);
        mountVault(kCounted);
    }

    std::size_t metadataCalls() const { return stall->delayCounts(StallFs::Delay::Metadata).calls; }
    // A walk for `config`, finished.
    std::shared_ptr<SharedWalk> walked(const Config& config, WalkClock clock = {}) const {
        std::shared_ptr<SharedWalk> walk = SharedWalk::start(config, kStallBound, std::move(clock));
        EXPECT_TRUE(eventually([&] { return walk->done(); })) << "the walk never ended";
        return walk;
    }
    // The run of the job on the mount with `walk`, and the metadata calls it made.
    struct Counted {
        RunOutput out;
        std::size_t calls = 0;
    };
    Counted runWith(std::shared_ptr<SharedWalk> walk) {
        options.walk = std::move(walk);
        const std::size_t before = metadataCalls();
        Counted c;
        c.out = run(onMount());
        c.calls = metadataCalls() - before;
        options.walk.reset();
        return c;
    }
};

TEST_F(WalkReuse, TakesUpAFreshWalkOfTheSameJobAndWalksAgainOtherwise) {
    // Every file is there already, so a run that takes up a walk reads nothing of the
    // filespace, and one that walks again lists its folders.
    ASSERT_EQ(run(onMount()).result.counts.Copied, 3);
    const struct {
        const char* what;
        std::function<void(Config&)> change;  // of the walk's job, beside the run's
        std::chrono::steady_clock::duration age;
        bool reused;
    } cases[] = {
        {"the same job, just walked", [](Config&) {}, 0s, true},
        {"the same job, just inside the window", [](Config&) {}, kWalkReuse, true},
        {"the same job, older than the window", [](Config&) {}, kWalkReuse + 1s, false},
        {"another year", [](Config& c) { c.Year = "2025"; }, 0s, false},
        {"another brand as well", [](Config& c) { c.Brands.push_back("tavor_select"); }, 0s, false},
        {"another product type", [](Config& c) { c.ProductType = "fans"; }, 0s, false},
        {"another category as well", [](Config& c) { c.Categories.push_back("app_shot"); }, 0s,
         false},
        {"another file type", [](Config& c) { c.Format = "tiff"; }, 0s, false},
        {"published only", [](Config& c) { c.Published = true; }, 0s, false},
        {"a SKU family", [](Config& c) { c.SkuPrefix = "TQ"; }, 0s, false},
        {"one folder per category", [](Config& c) { c.FlattenOutput = true; }, 0s, false},
        {"a folder for the family", [](Config& c) { c.CreateAdditional = true; }, 0s, false},
        {"another destination", [&](Config& c) { c.DestBase = tree.path("elsewhere"); }, 0s, false},
        {"another filespace root", [&](Config& c) { c.ScanRoot = tree.path("vault"); }, 0s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Config walkedJob = onMount();
        c.change(walkedJob);
        const HandClock hand;
        const std::shared_ptr<SharedWalk> walk = walked(walkedJob, hand.clock());
        hand.advance(c.age);
        const Counted run = runWith(walk);
        EXPECT_FALSE(run.out.result.error) << run.out.result.error.text();
        EXPECT_EQ(run.out.result.counts.TotalFiles, 3);
        EXPECT_EQ(run.out.result.counts.AlreadyThere, 3);
        if (c.reused) {
            EXPECT_EQ(run.calls, 0u) << "the filespace was walked again";
        } else {
            EXPECT_GT(run.calls, 0u) << "the walk of another job or age was used";
        }
    }
}

// A walk that left out a folder whose listing gave no answer is not taken up: the run walks
// again, and that folder's file is copied once the filespace answers for it.
TEST_F(WalkReuse, AWalkThatLeftAFolderOutIsWalkedAgain) {
    const std::string renders = kSkusRel + "/TQ400/product_images/images/renders";
    stall->hang(renders, StallFs::Op::List);
    const std::shared_ptr<SharedWalk> walk = SharedWalk::start(onMount(), 1s);
    ASSERT_TRUE(eventually([&] { return walk->done(); })) << "the walk never ended";
    stall->release(renders, StallFs::Op::List);
    const Counted again = runWith(walk);
    EXPECT_FALSE(again.out.result.error) << again.out.result.error.text();
    EXPECT_EQ(again.out.result.counts.Copied, 3);
    EXPECT_TRUE(again.out.result.foldersNotRead.empty());
    EXPECT_GT(again.calls, 0u) << "the walk that left TQ400 out was used";
}

// What reached the destination since the walk is seen at Start: a file copied there as a
// run would is already there, and a file of another's under a planned name keeps it.
TEST_F(WalkReuse, LooksAtTheDestinationAnewAtStart) {
    for (const bool flatten : {false, true}) {
        SCOPED_TRACE(flatten ? "one folder per category" : "per SKU");
        fs::remove_all(tree.root() / "dest");
        Config config = onMount();
        config.FlattenOutput = flatten;
        const std::shared_ptr<SharedWalk> walk = walked(config);
        const PreviewResult preview = Preview({}, *walk);
        ASSERT_FALSE(preview.error) << preview.error.text();
        EXPECT_EQ(filesLeft(preview.counts), 3);

        // Since the preview: front.tif as a run copies it, and a stranger's side.png.
        const std::string renders = flatten ? "dest/2026/tavor_studio/luminaires/renders/"
                                            : "dest/2026/tavor_studio/luminaires/";
        const fs::path front =
            pathOf(tree.path(renders + (flatten ? "" : "TQ318/renders/") + "front.tif"));
        const fs::path side =
            pathOf(tree.path(renders + (flatten ? "" : "TQ400/renders/") + "side.png"));
        fs::create_directories(front.parent_path());
        fs::create_directories(side.parent_path());
        fs::copy_file(srcOf("TQ318", "front.tif"), front);
        fs::last_write_time(front, fs::last_write_time(srcOf("TQ318", "front.tif")));
        tree.file(textOf(side.lexically_relative(tree.root())), 99);

        options.walk = walk;
        Config job = config;
        const RunOutput out = run(job);
        options.walk.reset();
        EXPECT_FALSE(out.result.error) << out.result.error.text();
        EXPECT_EQ(out.result.counts.AlreadyThere, 1) << "front.tif was copied since the walk";
        if (flatten) {
            // A stranger's file is never overwritten: the copy takes a numbered name.
            EXPECT_EQ(fs::file_size(side), 99u);
            EXPECT_EQ(fs::file_size(side.parent_path() / "side_1.png"), 7u);
            EXPECT_EQ(out.result.counts.Copied, 2);
        }
    }
}

// Start while the preview is still walking: the run waits for that walk rather than making
// a second (the filespace hears one walk's calls), and the preview letting go of it does
// not stop it.
TEST_F(WalkReuse, JoinsAWalkUnderWayThatThePreviewThenDrops) {
    ASSERT_EQ(run(onMount()).result.counts.Copied, 3);
    const std::size_t beforeOne = metadataCalls();
    walked(onMount());
    const std::size_t oneWalk = metadataCalls() - beforeOne;
    ASSERT_GT(oneWalk, 0u);

    stall->hang(kSkusRel, StallFs::Op::List);
    const std::size_t before = metadataCalls();
    std::shared_ptr<SharedWalk> preview = SharedWalk::start(onMount());
    ASSERT_TRUE(stall->waitUntilBlocked(kSkusRel, StallFs::Op::List));
    options.walk = preview;
    RunOutput out;
    std::thread started([&] { out = run(onMount()); });
    // The run has claimed its destination and is planning.
    EXPECT_TRUE(eventually([&] { return fs::exists(pathOf(tree.path("dest/.pix-haul-lock"))); }));
    preview.reset();  // the run's options hold it still, as the window's run does
    stall->release(kSkusRel, StallFs::Op::List);
    started.join();
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.end, RunEnd::Complete);
    EXPECT_EQ(out.result.counts.AlreadyThere, 3);
    EXPECT_EQ(metadataCalls() - before, oneWalk) << "the filespace was walked twice";
}

TEST_F(WalkReuse, AStopWhileJoinedEndsTheRunStopped) {
    stall->hang(kSkusRel, StallFs::Op::List);
    const std::shared_ptr<SharedWalk> preview = SharedWalk::start(onMount());
    ASSERT_TRUE(stall->waitUntilBlocked(kSkusRel, StallFs::Op::List));
    options.walk = preview;
    std::int64_t planningTold = 0;
    onEvent = [&](const RunEvent& event) {
        if (std::holds_alternative<PlanningProgress>(event)) ++planningTold;
    };
    RunOutput out;
    std::thread started([&] { out = run(onMount()); });
    EXPECT_TRUE(eventually([&] { return fs::exists(pathOf(tree.path("dest/.pix-haul-lock"))); }));
    stop.request_stop();
    started.join();  // while the walk still hangs
    EXPECT_EQ(out.result.end, RunEnd::Stopped);
    EXPECT_TRUE(out.result.error.is(ErrCancelled)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 0);
    EXPECT_FALSE(preview->done()) << "the walk is the preview's still";
    stall->release(kSkusRel, StallFs::Op::List);
    EXPECT_TRUE(eventually([&] { return preview->done(); }));
}

// The walk of a whole filespace is large: a run holds it only until its plan is made, not
// through the copy.
TEST_F(WalkReuse, ARunLetsGoOfItsWalkOnceItsPlanIsMade) {
    std::shared_ptr<SharedWalk> walk = walked(onMount());
    const std::weak_ptr<SharedWalk> held = walk;
    options.walk = std::move(walk);
    RunJob job(onMount(), std::move(options));
    bool planMade = false;
    bool heldAtPlan = true;
    RunResult result;
    while (std::optional<RunEvent> event = job.next()) {
        if (std::holds_alternative<PlanMade>(*event)) {
            planMade = true;
            heldAtPlan = !held.expired();
        }
        if (auto* end = std::get_if<RunEnded>(&*event)) result = end->result;
    }
    EXPECT_EQ(result.counts.Copied, 3) << result.error.text();
    ASSERT_TRUE(planMade);
    EXPECT_FALSE(heldAtPlan) << "the run held its walk through the copy";
}

}  // namespace
}  // namespace pixhaul::worker
