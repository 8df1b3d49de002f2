// A run left to tune its number of files in flight: on a filespace whose every read waits
// for the network it takes more files at once than it starts with, and on a local disk,
// where more copies only cost CPU, it stays small. Every file lands either way. A large
// file likewise keeps more reads in flight than it starts with on such a filespace, and the
// run's files share one budget for their chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "run_fixture.h"
#include "support/fixture_tree.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"
#include "worker/copying/chunk_budget.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/run.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/source_file.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using runtest::RunOutput;
using runtest::RunTest;
using testing::StallFs;

constexpr StallFs::Latency kNetwork{20ms, 1ms, 200us, 1000ms};
constexpr auto kPatience = 20s;  // only a broken run comes near

class TunedRun : public RunTest {
  protected:
    void SetUp() override {
        onEvent = [this](const RunEvent& event) {
            if (const auto* t = std::get_if<TransfersTuned>(&event)) tuned.push_back(t->files);
        };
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
    StallFs mount(tree.root() / "vault", kNetwork);
    ASSERT_TRUE(mount.mount(&why)) << why;
    Config c = job();
    c.ScanRoot = textOf(mount.mountPoint());

    const RunOutput out = run(c);

    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 160);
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
    EXPECT_EQ(out.result.counts.Copied, 1000);
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines.back(), "Copied 1,000 of 1,000 files (0 already there, 0 failed)")
        << "the log groups its counts as the window does";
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

    EXPECT_EQ(out.result.counts.Copied, 100);
    EXPECT_TRUE(tuned.empty());
}

// A source that counts its reads in flight at once.
class CountedSource final : public PositionalReader {
  public:
    SourceFile file;

    ReadResult read(std::span<std::byte> buf) override { return file.read(buf); }
    ReadResult readAt(std::int64_t offset, std::span<std::byte> buf) override {
        const std::size_t now = ++inFlight_;
        std::size_t seen = peak_.load();
        while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
        }
        ReadResult r = file.readAt(offset, buf);
        --inFlight_;
        return r;
    }
    std::size_t peak() const { return peak_.load(); }

  private:
    std::atomic<std::size_t> inFlight_{0};
    std::atomic<std::size_t> peak_{0};
};

// A large file whose every read waits for the network keeps more reads in flight than it
// starts with, within its most, and lands byte for byte.
TEST(TunedReads, GrowOnALargeFileThatWaitsForTheNetwork) {
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    constexpr std::int64_t kSize = 32 << 20;
    testing::TempTree tree;
    const fs::path original = tree.file("vault/big.tif", kSize);
    StallFs mount(tree.root() / "vault", kNetwork);
    ASSERT_TRUE(mount.mount(&why)) << why;
    auto source = std::make_shared<CountedSource>();
    ASSERT_FALSE(SourceFile::openForReading(textOf(mount.path("big.tif")), source->file));
    PumpSettings settings;  // reads ahead tuned
    settings.budget = std::make_shared<ChunkBudget>(std::int64_t{1} << 30);
    const std::string copy = tree.path("big.tif.part");
    {
        File part;
        ASSERT_FALSE(File::createNew(copy, part));
        const Error err = pumpChunks(std::stop_token{}, part, source, kSize, {}, settings);
        ASSERT_FALSE(err) << err.text();
        ASSERT_FALSE(part.close());
    }
    EXPECT_TRUE(testing::readAll(pathOf(copy)) == testing::readAll(original));
    EXPECT_GT(source->peak(), kReadsAhead);
    EXPECT_LE(source->peak(), kMostReadsAhead);
    EXPECT_LE(settings.budget->peak(),
              std::int64_t(kMostReadsAhead + 1) * std::int64_t(kChunkSize));
}

// Many large files at once, each left to tune its reads ahead, hold no more chunks than the
// run's budget, and give every one back.
TEST_F(TunedRun, ManyLargeFilesStayWithinTheReadBudget) {
    std::string why;
    if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    constexpr std::int64_t kMiB = 1 << 20;
    constexpr int kAtOnce = 6;
    renders(6, 2, 6 * kMiB);
    StallFs mount(tree.root() / "vault", kNetwork);
    ASSERT_TRUE(mount.mount(&why)) << why;
    Config c = job();
    c.ScanRoot = textOf(mount.mountPoint());
    options.transfers = kAtOnce;
    // Room for each file's first chunk, and four more to share.
    const auto budget = std::make_shared<ChunkBudget>((kAtOnce + 4) * kMiB, kAtOnce * kMiB);
    options.readBudget = budget;

    const RunOutput out = run(c);

    EXPECT_FALSE(out.result.error) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 12);
    EXPECT_LE(budget->peak(), budget->limit());
    // The files did read ahead beyond their first chunks.
    EXPECT_GT(budget->peak(), kAtOnce * kMiB);
    // A read that ran past a file's end hands its chunk back when it returns.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (budget->out() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(budget->out(), 0);
}

}  // namespace
}  // namespace pixhaul::worker
