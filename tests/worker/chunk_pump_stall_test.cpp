// The chunk pump against a filespace that really stops answering: the stalling FUSE
// filesystem holds reads of the source in the kernel. Each case runs with its reads ahead
// pinned and tuned, drawing on a budget that gets every chunk back once the hung reads return.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "support/fixture_tree.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"
#include "worker/copying/chunk_pump.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/source_file.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::StallFs;
using testing::TempTree;

constexpr std::int64_t kChunk = 64 * 1024;
constexpr auto kPatience = 20s;  // only a broken pump comes near

// The source file's reader, which says when its last owner lets it go.
class TrackedSource final : public PositionalReader {
  public:
    TrackedSource() = default;
    ~TrackedSource() override { gone_.set_value(); }
    SourceFile file;
    std::future<void> whenGone() { return gone_.get_future(); }

    ReadResult read(std::span<std::byte> buf) override { return file.read(buf); }
    ReadResult readAt(std::int64_t offset, std::span<std::byte> buf) override {
        return file.readAt(offset, buf);
    }

  private:
    std::promise<void> gone_;
};

struct Outcome {
    Error error;
    std::vector<std::int64_t> chunks;
};

// The parameter: whether the reads ahead are tuned.
class ChunkPumpStallTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        tree_.file("vault/a.tif", 6 * kChunk);
        fs_ = std::make_unique<StallFs>(tree_.root() / "vault");
        ASSERT_TRUE(fs_->mount(&why)) << why;
        source_ = std::make_shared<TrackedSource>();
        ASSERT_FALSE(SourceFile::openForReading(textOf(fs_->path("a.tif")), source_->file));
        gone_ = source_->whenGone();
    }

    // Pumps the mounted file into a ".part" file on a thread of its own.
    std::future<Outcome> pumpLater(const PumpSettings& settings) {
        return std::async(std::launch::async, [this, settings, src = std::move(source_)]() mutable {
            File part;
            EXPECT_FALSE(File::createNew(tree_.path("a.tif.part"), part));
            Outcome out;
            out.error = pumpChunks(
                stop_.get_token(), part, std::move(src), 6 * kChunk,
                [&](std::int64_t n) { out.chunks.push_back(n); }, settings);
            EXPECT_FALSE(part.close());
            return out;
        });
    }

    PumpSettings settings(std::size_t readsAhead, std::chrono::milliseconds stallBound) const {
        PumpSettings s;
        s.chunkBytes = static_cast<std::size_t>(kChunk);
        s.readsAhead = GetParam() ? 0 : readsAhead;
        s.stallBound = stallBound;
        s.budget = budget_;
        return s;
    }

    TempTree tree_;
    std::unique_ptr<StallFs> fs_;
    std::shared_ptr<TrackedSource> source_;
    std::future<void> gone_;
    std::stop_source stop_;
    const std::shared_ptr<ChunkBudget> budget_ = std::make_shared<ChunkBudget>(64 * kChunk);
};

// Two chunks come, then the filespace stops answering: the file fails with the stall error
// after the two chunks, and the hung read, once answered, lets go of the source.
TEST_P(ChunkPumpStallTest, ReadThatStopsAnsweringFailsTheFile) {
    fs_->slowRead("a.tif", kChunk);
    fs_->allowChunks("a.tif", 2);
    auto pumped = pumpLater(settings(1, 200ms));
    ASSERT_EQ(pumped.wait_for(kPatience), std::future_status::ready);
    const Outcome out = pumped.get();
    EXPECT_TRUE(out.error.is(ErrStalled)) << out.error.text();
    // At most the two chunks the filespace gave (fewer only on a machine so busy that its
    // own pauses outlast the bound).
    EXPECT_LE(out.chunks.size(), 2u);
    EXPECT_TRUE(fs_->waitUntilBlocked("a.tif", StallFs::Op::Read));
    EXPECT_EQ(gone_.wait_for(0s), std::future_status::timeout);
    fs_->release("a.tif", StallFs::Op::Read);
    EXPECT_EQ(gone_.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(budget_->out(), 0);
}

// A stop does not wait for reads hung in the kernel.
TEST_P(ChunkPumpStallTest, StopDuringHungReadsReturnsAtOnce) {
    fs_->hang("a.tif", StallFs::Op::Read);
    auto pumped = pumpLater(settings(4, 0ms));
    ASSERT_TRUE(fs_->waitUntilBlocked("a.tif", StallFs::Op::Read));
    stop_.request_stop();
    ASSERT_EQ(pumped.wait_for(kPatience), std::future_status::ready);
    const Outcome out = pumped.get();
    EXPECT_TRUE(out.error.is(ErrCancelled)) << out.error.text();
    EXPECT_TRUE(out.chunks.empty());
    fs_->release("a.tif", StallFs::Op::Read);
    EXPECT_EQ(gone_.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(budget_->out(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReadsAhead, ChunkPumpStallTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tuned" : "Pinned");
                         });

}  // namespace
}  // namespace pixhaul::worker
