// The chunk buffers of a run come from its budget's pool: files read one after the other or
// several at once reuse the buffers the earlier ones gave back, so no more buffers are ever
// made than chunks were out at once. The buffers made are counted where they are made, in
// the program's own operator new[], by their size, which nothing else here allocates.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/copying/chunk_budget.h"
#include "worker/copying/chunk_pump.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/source_file.h"

namespace {

// A chunk size nothing but the pump allocates.
constexpr std::size_t kChunk = 64 * 1024 + 24;
std::atomic<std::int64_t> chunksMade{0};

}  // namespace

void* operator new[](std::size_t bytes) {
    if (bytes == kChunk) ++chunksMade;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace pixhaul::worker {
namespace {

using testing::TempTree;

constexpr std::int64_t kFileBytes = 10 * static_cast<std::int64_t>(kChunk) + 5;

struct StringWriter final : ByteWriter {
    std::string bytes;
    Error write(std::span<const std::byte> data) override {
        bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
        return {};
    }
};

class ChunkPoolTest : public ::testing::Test {
  protected:
    ChunkPoolTest() : content_(static_cast<std::size_t>(kFileBytes), '\0') {
        for (std::size_t i = 0; i < content_.size(); ++i)
            content_[i] = static_cast<char>((i * 2654435761u) >> 13);
        source_ = textOf(tree_.file("src/a.tif", content_));
    }

    // One file through the budget; true when every byte arrived in order.
    bool copyOne() {
        auto source = std::make_shared<SourceFile>();
        if (SourceFile::openForReading(source_, *source)) return false;
        PumpSettings s;
        s.chunkBytes = kChunk;
        s.readsAhead = 4;
        s.kernelCopy = false;
        s.budget = budget_;
        StringWriter out;
        const Error err = pumpChunks(std::stop_token{}, out, std::move(source), kFileBytes, {}, s);
        return !err && out.bytes == content_;
    }

    TempTree tree_;
    std::string content_;
    std::string source_;
    // Room for the reads ahead of two files and a little more.
    const std::shared_ptr<ChunkBudget> budget_ =
        std::make_shared<ChunkBudget>(12 * static_cast<std::int64_t>(kChunk));
};

TEST_F(ChunkPoolTest, FilesReuseTheBuffersOfTheFilesBeforeThem) {
    const std::int64_t madeBefore = chunksMade;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(copyOne()) << "file " << i;
    std::vector<std::jthread> atOnce;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        atOnce.emplace_back([&] {
            if (copyOne()) ++good;
        });
    atOnce.clear();
    EXPECT_EQ(good, 4);
    const std::int64_t made = chunksMade - madeBefore;
    EXPECT_GT(made, 0);
    EXPECT_LE(made * static_cast<std::int64_t>(kChunk), budget_->peak())
        << "buffers were made again for later files";
    EXPECT_EQ(budget_->made(), made * static_cast<std::int64_t>(kChunk));
}

// A buffer put back is the next one handed out of its size; another size gets its own.
TEST(ChunkPool, HandsOutWhatWasPutBack) {
    ChunkBudget budget(1 << 20);
    ChunkBuffer first = budget.buffer(kChunk);
    std::byte* const address = first.get();
    budget.putBack(std::move(first), kChunk);
    EXPECT_EQ(budget.made(), std::int64_t(kChunk));
    ChunkBuffer other = budget.buffer(kChunk + 1);
    EXPECT_NE(other.get(), address);
    EXPECT_EQ(budget.made(), 2 * std::int64_t(kChunk) + 1);
    ChunkBuffer again = budget.buffer(kChunk);
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(budget.made(), 2 * std::int64_t(kChunk) + 1);
    budget.putBack(std::move(other), kChunk + 1);
    budget.putBack(std::move(again), kChunk);
}

}  // namespace
}  // namespace pixhaul::worker
