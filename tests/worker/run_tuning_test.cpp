// A run left to tune its number of files in flight: on a filespace whose every read waits
// for the network it takes more files at once than it starts with, and on a local disk,
// where more copies only cost CPU, it stays small. Every file lands either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

using namespace std::chrono_literals;
using runtest::RunOutput;
using runtest::RunTest;
using testing::StallFs;

class TunedRun : public RunTest {
  protected:
    void SetUp() override {
        options.transfersTuned = [this](int n) { tuned.push_back(n); };
    }

    void renders(int skus, int perSku, std::int64_t size) {
        for (int s = 0; s < skus; ++s)
            for (int f = 0; f < perSku; ++f)
                render("SKU" + std::to_string(100 + s), "r" + std::to_string(f) + ".tif", size);
    }

    int most() const { return tuned.empty() ? 0 : *std::max_element(tuned.begin(), tuned.end()); }

    std::vector<int> tuned;  // the number in flight, as the run set it
};

TEST_F(TunedRun, TakesMoreAtOnceOnAFilespaceThatWaitsForTheNetwork) {
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    renders(20, 8, 100'000);
    StallFs mount(tree.root() / "vault", StallFs::Latency{20ms, 1ms, 200us, 1000ms});
    ASSERT_TRUE(mount.mount(&why)) << why;
    Config c = job();
    c.ScanRoot = textOf(mount.mountPoint());

    const RunOutput out = run(c);

    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.copied, 160);
    ASSERT_FALSE(tuned.empty());
    EXPECT_EQ(tuned.front(), kTransfers);
    EXPECT_GE(most(), 2 * kTransfers);
    // The copies really were in flight together: their reads waited at once.
    EXPECT_GT(mount.delayCounts(StallFs::Delay::Read).peak, static_cast<std::size_t>(kTransfers));
}

TEST_F(TunedRun, StaysSmallOnALocalDisk) {
    renders(100, 10, 100'000);

    const RunOutput out = run(job());

    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.copied, 1000);
    ASSERT_FALSE(tuned.empty());
    EXPECT_EQ(tuned.front(), kTransfers);
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Instrumented, the copies are bound by the processor, not the disk: the run is checked
    // for its races and results only.
    return;
#endif
    // Slow start tries one doubling at most before the rate shows it does not pay.
    EXPECT_LE(most(), 2 * kTransfers);
    EXPECT_LE(tuned.back(), 2 * kTransfers);
}

// A pinned number is never tuned.
TEST_F(TunedRun, APinnedNumberIsLeftAlone) {
    renders(10, 10, 10'000);
    options.transfers = 3;

    const RunOutput out = run(job());

    EXPECT_EQ(out.result.copied, 100);
    EXPECT_TRUE(tuned.empty());
}

}  // namespace
}  // namespace pixhaul::worker
