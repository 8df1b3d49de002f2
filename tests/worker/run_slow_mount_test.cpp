// A run over a filespace that is slow but answers: every read waits 250 ms and the mount
// serves at most 10 requests at once, as a real mount with a limited queue does. The run
// queues many reads of several large files; the reads waiting behind its own are not the
// filespace's silence, so every file lands and none fails while bytes flow.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "mounted_run.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using runtest::MountedRun;
using runtest::RunOutput;
using testing::StallFs;

// Each read request answered in 250 ms, ten at once at most, nothing kept by the kernel.
constexpr StallFs::Latency kSlowMount{250ms, 0us, 0us, 0ms, 10};

class SlowMountRun : public MountedRun {
  protected:
    void SetUp() override {
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    }
    // `files` files of `size` bytes, each in a SKU folder of its own, on a slow mount.
    Config onSlowMount(int files, std::int64_t size) {
        for (int i = 0; i < files; ++i)
            render("SKU" + std::to_string(100 + i), "big" + std::to_string(i) + ".tif", size);
        mountVault(kSlowMount);
        return onMount();
    }
};

// Eight large files with the tuned start: the run takes more files and reads at once as
// the bytes flow, yet queues no more reads than the mount delivers well within the bound,
// so every file is copied and none fails. (Sixteen reads pinned for each of eight files
// queue more than this mount serves in the short bound of a test: no read of the run could
// answer within it, as no read of a silent filespace does. The real bound is fifteen times
// longer.)
TEST_F(SlowMountRun, EveryFileLandsWhileBytesFlow) {
    options.stallBound = 2s;
    const Config c = onSlowMount(8, 12 * std::int64_t(kChunkSize));
    const RunOutput out = run(c);
    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 8);
    EXPECT_EQ(out.lines.back(), "Copied 8 of 8 files (0 already there, 0 failed)");
    EXPECT_EQ(stall->delayCounts(StallFs::Delay::Read).peak, 10u) << "the mount's queue was full";
}

// A mount that answers each read in a millisecond and serves ten at once, like libfuse's
// default: six of sixty files of two chunks hang on every read past their first chunk,
// each hung read holding one of the mount's ten places for good. The hung files get no
// further read once one has gone quiet, and the copies started beside them count what
// they still hold, so the mount always has room for the healthy files: every one lands,
// and only the hung ones fail.
TEST_F(SlowMountRun, AFewHungFilesNeverJamTheMountForTheHealthyOnes) {
    options.stallBound = 1s;
    constexpr int kFiles = 60;
    const auto nameOf = [](int i) { return "f" + std::to_string(i) + ".tif"; };
    const auto skuOf = [](int i) { return "SKU" + std::to_string(100 + i); };
    // Small files, to spare the disk: a first chunk that answers and a few bytes past it.
    for (int i = 0; i < kFiles; ++i) render(skuOf(i), nameOf(i), std::int64_t(kChunkSize) + 100);
    mountVault(StallFs::Latency{1ms, 0us, 0us, 0ms, 10});
    const auto hung = [](int i) { return i % 10 == 3; };
    for (int i = 0; i < kFiles; ++i)
        if (hung(i))
            stall->hangReadsPast("2026/products/tavor_studio/luminaires/" + skuOf(i) +
                                     "/product_images/images/renders/" + nameOf(i),
                                 kChunkSize);
    const RunOutput out = run(onMount());
    stall->releaseAll();
    EXPECT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 54);
    EXPECT_EQ(out.result.counts.Failed, 6);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(std::filesystem::exists(pathOf(destOf(skuOf(i), nameOf(i)))), !hung(i)) << i;
}

}  // namespace
}  // namespace pixhaul::worker
