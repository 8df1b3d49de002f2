// Planning over a filespace that answers every metadata call late (the stalling FUSE
// filesystem's latency mode): a folder too large to be listed within the stall bound still
// plans and copies while every call answers, and a listing that stops answering, at its
// start or half-way, still ends the run within the bound of its last answer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <variant>

#include "mounted_run.h"
#include "support/stallfs.h"
#include "worker/base/error.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using runtest::MountedRun;
using runtest::RunOutput;
using testing::StallFs;

// Short enough to keep the tests quick; the folder below takes a few times as long to list.
constexpr auto kBound = 1s;
// Each metadata call waits this long, as on a far cloud mount; names and attributes, once
// looked up, stay with the kernel, so the copies after planning go quickly.
constexpr StallFs::Latency kSlowMetadata{0us, 0us, 20ms, 60'000ms};
// One lookup per entry at least: two to three times the bound to list.
constexpr int kImages = 120;
const std::string kFolderRel =
    "2026/products/tavor_studio/luminaires/big/product_images/images/renders";

std::string imageName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "render_%04d.tif", i);
    return name;
}

class SlowListingRun : public MountedRun {
  protected:
    void SetUp() override {
        for (int i = 0; i < kImages; ++i) render("big", imageName(i), 1);
        mountVault(kSlowMetadata);
        options.stallBound = kBound;
    }
};

TEST_F(SlowListingRun, AFolderThatTakesLongerThanTheBoundToListPlansWhileItAnswers) {
    std::optional<Clock::duration> planningTook;
    const Clock::time_point start = Clock::now();
    onEvent = [&](const RunEvent& event) {
        if (std::holds_alternative<PlanMade>(event)) planningTook = Clock::now() - start;
    };
    const RunOutput out = run(onMount());
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, kImages);
    ASSERT_TRUE(planningTook) << "nothing was planned";
    EXPECT_GT(*planningTook, kBound) << "the listing was quick enough to show nothing";
}

// From the moment the filespace stops answering, the run ends within the bound plus a second.
struct Hang {
    const char* what;
    std::string path;  // below the mount root
    StallFs::Op op;
};
void PrintTo(const Hang& hang, std::ostream* os) { *os << hang.what; }

class HungSlowListing : public SlowListingRun, public ::testing::WithParamInterface<Hang> {};

TEST_P(HungSlowListing, EndsTheRunWithinTheBoundOfItsLastAnswer) {
    const Hang& hang = GetParam();
    stall->hang(hang.path, hang.op);
    std::optional<Clock::time_point> blockedAt;
    std::jthread watcher([&] {
        if (stall->waitUntilBlocked(hang.path, hang.op, 30s)) blockedAt = Clock::now();
    });
    const RunOutput out = run(onMount());
    const Clock::time_point ended = Clock::now();
    watcher.join();
    EXPECT_TRUE(out.result.error.is(ErrStoppedResponding)) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 0);
    ASSERT_TRUE(blockedAt) << "the listing never reached the hang";
    EXPECT_LE(ended - *blockedAt, kBound + 1s);
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, HungSlowListing,
    ::testing::Values(Hang{"NeverAnswers", kFolderRel, StallFs::Op::List},
                      Hang{"StopsHalfWay", kFolderRel + "/" + imageName(kImages / 2),
                           StallFs::Op::Stat}),
    [](const ::testing::TestParamInfo<Hang>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pixhaul::worker
