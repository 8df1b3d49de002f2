#include "worker/copying/chunk_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/kernel_copy.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/source_file.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::readAll;
using testing::TempTree;

// Small chunks keep files of many chunks small.
constexpr std::int64_t kChunk = 64 * 1024;
constexpr auto kPatience = 20s;  // only a broken pump comes near

// Bytes that differ from chunk to chunk, so that a chunk written out of place shows.
std::string content(std::int64_t size) {
    std::string s(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 2654435761u) >> 13);
    return s;
}

PumpSettings small(std::size_t readsAhead = 3) {
    PumpSettings s;
    s.chunkBytes = static_cast<std::size_t>(kChunk);
    s.readsAhead = readsAhead;
    s.kernelCopy = false;
    return s;
}

const Error& readFault() {
    static const Error fault =
        Error::path("read", "/src/a.tif", std::make_error_code(std::errc::io_error));
    return fault;
}

// A real source file, read at offsets, that a test can make fail or hold from some offset on,
// and that watches how reads overlap and how far they run ahead of the writer.
class WatchedSource final : public PositionalReader {
  public:
    explicit WatchedSource(const fs::path& p) {
        EXPECT_FALSE(SourceFile::openForReading(textOf(p), file_));
    }
    ~WatchedSource() override {
        if (gone_) gone_->set_value();
    }

    std::int64_t failFrom = -1;   // reads at or past this offset fail
    std::int64_t holdFrom = -1;   // reads at or past this offset wait for release()
    std::size_t gatherFirst = 0;  // the first reads wait (up to kPatience) for this many at once
    std::function<void(std::int64_t offset)> onRead;

    ReadResult read(std::span<std::byte>) override {
        return {0, false, Error::message("in order")};
    }

    ReadResult readAt(std::int64_t offset, std::span<std::byte> buf) override {
        if (onRead) onRead(offset);
        {
            std::unique_lock lock(mu_);
            ++inFlight_;
            maxInFlight_ = std::max(maxInFlight_, inFlight_);
            if (inFlight_ >= gatherFirst) gathered_ = true;
            if (++arrivals_ <= gatherFirst) {
                changed_.notify_all();
                changed_.wait_for(lock, kPatience, [&] { return gathered_; });
            }
            if (holdFrom >= 0 && offset >= holdFrom) {
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_; });
            }
        }
        ReadResult r = failFrom >= 0 && offset >= failFrom ? ReadResult{0, false, readFault()}
                                                           : file_.readAt(offset, buf);
        std::lock_guard lock(mu_);
        --inFlight_;
        return r;
    }

    bool waitUntilHeld() {
        std::unique_lock lock(mu_);
        return changed_.wait_for(lock, kPatience, [&] { return held_ > 0; });
    }
    void release() {
        std::lock_guard lock(mu_);
        released_ = true;
        changed_.notify_all();
    }
    std::size_t maxInFlight() {
        std::lock_guard lock(mu_);
        return maxInFlight_;
    }
    // Fulfilled when the last owner lets the source go.
    std::future<void> whenGone() {
        gone_.emplace();
        return gone_->get_future();
    }

  private:
    SourceFile file_;
    std::mutex mu_;
    std::condition_variable changed_;
    std::size_t inFlight_ = 0, maxInFlight_ = 0, arrivals_ = 0, held_ = 0;
    bool released_ = false;
    bool gathered_ = false;  // gatherFirst reads were in flight at once
    std::optional<std::promise<void>> gone_;
};

// A real file read in order (File), which can fail once `failFrom` bytes are delivered.
class InOrderSource final : public ByteReader {
  public:
    explicit InOrderSource(const fs::path& p) {
        EXPECT_FALSE(File::openForReading(textOf(p), file_));
    }
    std::int64_t failFrom = -1;

    ReadResult read(std::span<std::byte> buf) override {
        if (failFrom >= 0) {
            if (delivered_ >= failFrom) return {0, false, readFault()};
            buf = buf.first(std::min<std::size_t>(buf.size(), std::size_t(failFrom - delivered_)));
        }
        ReadResult r = file_.read(buf);
        delivered_ += static_cast<std::int64_t>(r.count);
        return r;
    }

  private:
    File file_;
    std::int64_t delivered_ = 0;
};

// A real ".part" file that can fail its n-th write.
class PartWriter : public ByteWriter {
  public:
    // A table's cases share one path: each starts from a new file.
    explicit PartWriter(const std::string& path) {
        std::error_code ignored;
        std::filesystem::remove(pathOf(path), ignored);
        EXPECT_FALSE(File::createNew(path, file_));
    }
    int failWrite = 0;  // 1-based; 0 never
    int writes = 0;

    Error write(std::span<const std::byte> data) override {
        if (++writes == failWrite)
            return Error::path("write", "/out/a.part",
                               std::make_error_code(std::errc::no_space_on_device));
        return file_.write(data);
    }
    Error close() { return file_.close(); }

  private:
    File file_;
};

enum class Kind { Positional, InOrder };
const char* nameOf(Kind k) { return k == Kind::Positional ? "positional" : "in order"; }

std::shared_ptr<ByteReader> sourceOf(Kind kind, const fs::path& p, std::int64_t failFrom = -1) {
    if (kind == Kind::InOrder) {
        auto s = std::make_shared<InOrderSource>(p);
        s->failFrom = failFrom;
        return s;
    }
    auto s = std::make_shared<WatchedSource>(p);
    s->failFrom = failFrom;
    return s;
}

// Runs the pump from a source file into a ".part" file and records what it reported.
struct Pumped {
    Error error;
    std::vector<std::int64_t> chunks;
    std::string written;
};

// A stream that hands out what a test scripts, then the end; it counts its reads into
// `reads` and says when its last owner lets it go, so that a test knows no read is to come.
struct ScriptedReader : ByteReader {
    std::vector<ReadResult> script;
    std::atomic<std::size_t>* reads = nullptr;  // outlives the reader
    std::atomic<std::size_t> next = 0;
    std::promise<void> gone;
    ~ScriptedReader() override { gone.set_value(); }
    ReadResult read(std::span<std::byte> buf) override {
        const std::size_t i = next++;
        if (reads) ++*reads;
        if (i >= script.size()) return {0, true, {}};
        ReadResult r = script[i];
        std::memset(buf.data(), 'z', r.count);
        return r;
    }
};
struct RecordingWriter : ByteWriter {
    std::int64_t written = 0;
    Error failWith;
    Error write(std::span<const std::byte> data) override {
        if (failWith) return failWith;
        written += static_cast<std::int64_t>(data.size());
        return {};
    }
};

TEST(ChunkPumpScripted, BytesReadWithAnErrorAreWrittenBeforeTheErrorReturns) {
    const Error readErr =
        Error::path("read", "/src/a.tif", std::make_error_code(std::errc::io_error));
    auto r = std::make_shared<ScriptedReader>();
    r->script = {{10, false, {}}, {5, false, readErr}};
    RecordingWriter w;
    std::int64_t reported = 0;
    const Error err = pumpChunks(
        std::stop_token{}, w, r, 100, [&](std::int64_t n) { reported += n; }, small());
    EXPECT_TRUE(err.is(readErr));
    EXPECT_EQ(w.written, 15);
    EXPECT_EQ(reported, 15);
}

TEST(ChunkPumpScripted, WriteErrorStopsReadingAndIsReturned) {
    const Error writeErr = Error::path("write", "/out/a.tif.part",
                                       std::make_error_code(std::errc::no_space_on_device));
    std::atomic<std::size_t> reads = 0;
    auto r = std::make_shared<ScriptedReader>();
    r->script.assign(20, ReadResult{10, false, {}});
    r->reads = &reads;
    RecordingWriter w;
    w.failWith = writeErr;
    bool chunkReported = false;
    const PumpSettings settings = small(1);
    const Error err = pumpChunks(
        std::stop_token{}, w, r, 200, [&](std::int64_t) { chunkReported = true; }, settings);
    EXPECT_TRUE(err.is(writeErr));
    EXPECT_FALSE(chunkReported);
    std::future<void> gone = r->gone.get_future();
    r.reset();
    ASSERT_EQ(gone.wait_for(10s), std::future_status::ready) << "the reader is let go";
    // The reads stop with the write error: none beyond what the read-ahead had taken.
    EXPECT_LE(reads.load(), settings.readsAhead + 1);
}

class ChunkPumpTest : public ::testing::Test {
  protected:
    Pumped pump(std::shared_ptr<ByteReader> source, std::int64_t expected,
                const PumpSettings& settings, std::function<void(std::int64_t)> afterChunk = {},
                int failWrite = 0) {
        Pumped out;
        const std::string part = tree.path("out/a.tif.part");
        fs::create_directories(pathOf(part).parent_path());
        {
            PartWriter w(part);
            w.failWrite = failWrite;
            out.error = pumpChunks(
                stop.get_token(), w, std::move(source), expected,
                [&](std::int64_t n) {
                    out.chunks.push_back(n);
                    if (afterChunk) afterChunk(n);
                },
                settings);
            EXPECT_FALSE(w.close());
        }
        out.written = readAll(pathOf(part));
        return out;
    }

    fs::path source(std::int64_t size) { return tree.file("src/a.tif", content(size)); }

    TempTree tree;
    std::stop_source stop;
};

std::int64_t sum(const std::vector<std::int64_t>& v) {
    std::int64_t total = 0;
    for (auto n : v) total += n;
    return total;
}

// The file's bytes in order, exactly, whether the source is longer or shorter than planned.
TEST_F(ChunkPumpTest, CopiesEveryByteInOrder) {
    struct Case {
        std::int64_t actual, expected;
    } cases[] = {{0, 0},
                 {1, 1},
                 {kChunk - 1, kChunk - 1},
                 {kChunk, kChunk},
                 {kChunk + 1, kChunk + 1},
                 {5 * kChunk + 17, 5 * kChunk + 17},
                 {2 * kChunk + 5, 5 * kChunk},  // shorter than planned
                 {7 * kChunk / 2, kChunk}};     // longer than planned
    PumpSettings watchful = small();
    watchful.stallBound = std::chrono::minutes(10);
    for (Kind kind : {Kind::Positional, Kind::InOrder}) {
        // small(0): reads ahead tuned as the file is read.
        for (const PumpSettings& settings : {small(), small(1), small(0), watchful}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(nameOf(kind)) + ", " +
                             std::to_string(settings.readsAhead) + " ahead, " +
                             std::to_string(c.actual) + " of " + std::to_string(c.expected));
                const Pumped out = pump(sourceOf(kind, source(c.actual)), c.expected, settings);
                ASSERT_FALSE(out.error) << out.error.text();
                EXPECT_TRUE(out.written == content(c.actual));
                EXPECT_EQ(sum(out.chunks), c.actual);
                for (auto n : out.chunks) EXPECT_TRUE(n > 0 && n <= kChunk) << n;
                if (kind == Kind::Positional && !out.chunks.empty()) {
                    // Whole chunks but the last.
                    const std::vector<std::int64_t> head(out.chunks.begin(), out.chunks.end() - 1);
                    EXPECT_EQ(head, std::vector<std::int64_t>(head.size(), kChunk));
                }
            }
        }
    }
}

// Held to the planned size, a source of another size fails, and nothing past the planned
// size is ever written.
TEST_F(ChunkPumpTest, HeldToSizeASourceOfAnotherSizeFails) {
    struct Case {
        std::int64_t actual, expected;
        bool changed;
    } cases[] = {{3 * kChunk + 5, 3 * kChunk + 5, false},
                 {0, 0, false},
                 {2 * kChunk + 5, 3 * kChunk, true},  // it shrank
                 {3 * kChunk, 2 * kChunk + 5, true},  // it grew within a chunk
                 {5 * kChunk, 2 * kChunk, true},      // it grew by whole chunks
                 {1, 0, true}};
    for (Kind kind : {Kind::Positional, Kind::InOrder}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + std::to_string(c.actual) + " of " +
                         std::to_string(c.expected));
            PumpSettings settings = small();
            settings.holdToSize = true;
            const Pumped out = pump(sourceOf(kind, source(c.actual)), c.expected, settings);
            if (!c.changed) {
                ASSERT_FALSE(out.error) << out.error.text();
                EXPECT_TRUE(out.written == content(c.actual));
                continue;
            }
            EXPECT_TRUE(out.error.is(ErrSourceChanged)) << out.error.text();
            EXPECT_LE(std::int64_t(out.written.size()), c.expected);
            EXPECT_EQ(sum(out.chunks), std::int64_t(out.written.size()));
        }
    }
}

TEST_F(ChunkPumpTest, DefaultChunksAreOneMebibyte) {
    constexpr std::int64_t kMiB = 1 << 20;
    PumpSettings settings;
    settings.kernelCopy = false;
    auto src = std::make_shared<SourceFile>();
    ASSERT_FALSE(SourceFile::openForReading(textOf(source(2 * kMiB + 512)), *src));
    const Pumped out = pump(src, 2 * kMiB + 512, settings);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_EQ(out.chunks, (std::vector<std::int64_t>{kMiB, kMiB, 512}));
    EXPECT_TRUE(out.written == content(2 * kMiB + 512));
}

// Reads overlap, up to the bound, and never run further ahead of the writer than it.
TEST_F(ChunkPumpTest, KeepsSeveralReadsInFlightWithinItsBound) {
    constexpr std::size_t kAhead = 3;
    auto src = std::make_shared<WatchedSource>(source(12 * kChunk + 3));
    src->gatherFirst = kAhead;
    std::atomic<std::int64_t> writtenChunks{0};
    std::atomic<std::int64_t> furthestAhead{0};
    src->onRead = [&](std::int64_t offset) {
        const std::int64_t ahead = offset / kChunk - writtenChunks.load();
        std::int64_t seen = furthestAhead.load();
        while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
        }
    };
    const Pumped out =
        pump(src, 12 * kChunk + 3, small(kAhead), [&](std::int64_t) { ++writtenChunks; });
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_TRUE(out.written == content(12 * kChunk + 3));
    EXPECT_EQ(src->maxInFlight(), kAhead);
    // The writer holds one chunk while the readers fill at most kAhead more.
    EXPECT_LE(furthestAhead.load(), std::int64_t(kAhead));
}

TEST_F(ChunkPumpTest, ReaderFailingMidwayWritesTheChunksBeforeIt) {
    for (Kind kind : {Kind::Positional, Kind::InOrder}) {
        SCOPED_TRACE(nameOf(kind));
        const Pumped out =
            pump(sourceOf(kind, source(6 * kChunk), 2 * kChunk), 6 * kChunk, small());
        EXPECT_TRUE(out.error.is(readFault())) << out.error.text();
        EXPECT_EQ(out.chunks, (std::vector<std::int64_t>{kChunk, kChunk}));
        EXPECT_TRUE(out.written == content(2 * kChunk));
    }
}

TEST_F(ChunkPumpTest, WriteErrorEndsTheCopy) {
    for (Kind kind : {Kind::Positional, Kind::InOrder}) {
        SCOPED_TRACE(nameOf(kind));
        const Pumped out = pump(sourceOf(kind, source(6 * kChunk)), 6 * kChunk, small(), {}, 2);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(*out.error.osCause(), std::make_error_code(std::errc::no_space_on_device));
        EXPECT_EQ(out.chunks, std::vector<std::int64_t>{kChunk});
    }
}

TEST_F(ChunkPumpTest, StopIsHonouredBeforeEachChunk) {
    struct Case {
        const char* name;
        std::int64_t size;
        bool stopFirst;         // stop before the pump starts
        std::size_t stopAfter;  // else stop once this many chunks are written
        bool finishes;
        std::size_t chunksWritten;
    } cases[] = {
        {"after the first chunk", 4 * kChunk, false, 1, false, 1},
        {"after the last expected byte", 2 * kChunk + 9, false, 3, true, 3},
        {"before an empty file", 0, true, 0, false, 0},
        {"before the first chunk", 3 * kChunk, true, 0, false, 0},
    };
    for (Kind kind : {Kind::Positional, Kind::InOrder}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + c.name);
            stop = std::stop_source();
            if (c.stopFirst) stop.request_stop();
            std::size_t seen = 0;
            const Pumped out =
                pump(sourceOf(kind, source(c.size)), c.size, small(), [&](std::int64_t) {
                    if (++seen == c.stopAfter) stop.request_stop();
                });
            if (c.finishes) {
                EXPECT_FALSE(out.error) << out.error.text();
                EXPECT_TRUE(out.written == content(c.size));
            } else {
                EXPECT_TRUE(out.error.is(ErrCancelled)) << out.error.text();
            }
            EXPECT_EQ(out.chunks.size(), c.chunksWritten);
            EXPECT_EQ(static_cast<std::int64_t>(out.written.size()), sum(out.chunks));
        }
    }
}

// A stop or a stall does not wait for a read that hangs; the read is abandoned and lets go
// of the source when it returns.
TEST_F(ChunkPumpTest, StopOrStallLeavesAHungReadBehind) {
    struct Case {
        const char* name;
        bool stall;
    } cases[] = {{"stop", false}, {"stall", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop = std::stop_source();
        auto src = std::make_shared<WatchedSource>(source(8 * kChunk));
        src->holdFrom = 2 * kChunk;
        std::future<void> gone = src->whenGone();
        std::weak_ptr<WatchedSource> watch = src;
        PumpSettings settings = small();
        if (c.stall) settings.stallBound = 100ms;
        settings.budget = std::make_shared<ChunkBudget>(64 * kChunk);
        std::promise<void> twoWritten;
        auto pumped = std::async(std::launch::async, [&, src = std::move(src)]() mutable {
            int written = 0;
            return pump(std::move(src), 8 * kChunk, settings, [&](std::int64_t) {
                if (++written == 2) twoWritten.set_value();
            });
        });
        ASSERT_TRUE(watch.lock()->waitUntilHeld());
        if (!c.stall) {
            ASSERT_EQ(twoWritten.get_future().wait_for(kPatience), std::future_status::ready);
            stop.request_stop();
        }
        ASSERT_EQ(pumped.wait_for(kPatience), std::future_status::ready);
        const Pumped out = pumped.get();
        EXPECT_TRUE(out.error.is(c.stall ? ErrStalled : ErrCancelled)) << out.error.text();
        // A stall ends the file at the held chunk at the latest (sooner on a very busy
        // machine, whose own pauses count against the bound too).
        if (c.stall)
            EXPECT_LE(out.chunks.size(), 2u);
        else
            EXPECT_EQ(out.chunks, (std::vector<std::int64_t>{kChunk, kChunk}));
        EXPECT_TRUE(out.written == content(8 * kChunk).substr(0, out.written.size()));
        EXPECT_EQ(gone.wait_for(0s), std::future_status::timeout);  // still held by its read
        // The hung read's chunk is still out; it comes back when the read returns.
        EXPECT_GE(settings.budget->out(), kChunk);
        if (auto held = watch.lock()) held->release();
        EXPECT_EQ(gone.wait_for(kPatience), std::future_status::ready);
        EXPECT_EQ(settings.budget->out(), 0);
    }
}

// A budget bounds the reads in flight below the reads ahead, every chunk goes back to it
// when the file ends, and a budget with no room left still lets a file read one chunk at a
// time.
TEST_F(ChunkPumpTest, ABudgetBoundsTheReadsInFlightAndGetsEveryChunkBack) {
    struct Case {
        std::int64_t budgetChunks;
        std::size_t mostInFlight;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("a budget of " + std::to_string(c.budgetChunks) + " chunks");
        PumpSettings settings = small(8);
        settings.budget = std::make_shared<ChunkBudget>(c.budgetChunks * kChunk);
        auto src = std::make_shared<WatchedSource>(source(16 * kChunk + 7));
        src->gatherFirst = c.mostInFlight;
        const Pumped out = pump(src, 16 * kChunk + 7, settings);
        ASSERT_FALSE(out.error) << out.error.text();
        EXPECT_TRUE(out.written == content(16 * kChunk + 7));
        EXPECT_EQ(src->maxInFlight(), c.mostInFlight);
        EXPECT_EQ(settings.budget->peak(), std::int64_t(c.mostInFlight) * kChunk);
        EXPECT_EQ(settings.budget->out(), 0);
    }
}

// Whatever way a file ends, its chunks go back to the budget.
TEST_F(ChunkPumpTest, EveryEndGivesTheChunksBack) {
    struct Case {
        const char* name;
        std::int64_t failFrom;  // the source fails from this offset on; -1 never
        int failWrite;          // the n-th write fails; 0 never
        bool stopFirst;
    } cases[] = {{"copied", -1, 0, false},
                 {"read error", 3 * kChunk, 0, false},
                 {"write error", -1, 2, false},
                 {"stopped", -1, 0, true}};
    for (Kind kind : {Kind::Positional, Kind::InOrder}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + c.name);
            stop = std::stop_source();
            if (c.stopFirst) stop.request_stop();
            PumpSettings settings = small(0);
            settings.budget = std::make_shared<ChunkBudget>(4 * kChunk);
            std::shared_ptr<ByteReader> src = sourceOf(kind, source(8 * kChunk), c.failFrom);
            std::weak_ptr<ByteReader> watch = src;
            pump(std::move(src), 8 * kChunk, settings, {}, c.failWrite);
            // The readers let go of the source once their last chunk is handed in.
            const auto deadline = std::chrono::steady_clock::now() + kPatience;
            while (!watch.expired() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_TRUE(watch.expired());
            EXPECT_EQ(settings.budget->out(), 0);
            EXPECT_LE(settings.budget->peak(), 4 * kChunk);
        }
    }
}

TEST(StallError, NamesTheFilespace) {
    EXPECT_EQ(failReason(ErrStalled), "LucidLink stopped responding while this file was read");
}

TEST(SourceFile, ReadsAtAnyOffsetFromSeveralThreads) {
    TempTree tree;
    const std::string bytes = content(5 * kChunk + 11);
    const auto p = tree.file("a.tif", bytes);
    SourceFile f;
    ASSERT_FALSE(SourceFile::openForReading(textOf(p), f));
    std::vector<std::future<std::string>> parts;
    for (std::int64_t i = 0; i < 6; ++i) {
        parts.push_back(std::async(std::launch::async, [&f, i] {
            std::string got(static_cast<std::size_t>(kChunk), '\0');
            const ReadResult r = f.readAt(i * kChunk, std::as_writable_bytes(std::span(got)));
            EXPECT_FALSE(r.error);
            got.resize(r.count);
            return got;
        }));
    }
    std::string joined;
    for (auto& part : parts) joined += part.get();
    EXPECT_TRUE(joined == bytes);

    std::byte one[8];
    const ReadResult end = f.readAt(5 * kChunk + 11, one);
    EXPECT_EQ(end.count, 0u);
    EXPECT_TRUE(end.eof);
    // Reading in order from the start, as File does.
    std::string inOrder;
    for (;;) {
        std::byte buf[10'000];
        const ReadResult r = f.read(buf);
        inOrder.append(reinterpret_cast<const char*>(buf), r.count);
        if (r.eof || r.error) break;
    }
    EXPECT_TRUE(inOrder == bytes);
}

TEST(SourceFile, MissingFileReportsTheOsCause) {
    TempTree tree;
    SourceFile f;
    const Error err = SourceFile::openForReading(tree.path("gone.tif"), f);
    ASSERT_TRUE(err);
    ASSERT_NE(err.osCause(), nullptr);
    EXPECT_TRUE(*err.osCause() == std::errc::no_such_file_or_directory) << err.text();
    EXPECT_FALSE(f.isOpen());
}

#ifdef __linux__

// A ".part" file as a plain descriptor, so that the kernel may copy into it.
class NativePart final : public ByteWriter, public NativeFile {
  public:
    explicit NativePart(std::string path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        EXPECT_GE(fd_, 0) << path_;
    }
    ~NativePart() override { ::close(fd_); }
    int writes = 0;

    Error write(std::span<const std::byte> data) override {
        ++writes;
        return ::write(fd_, data.data(), data.size()) == ssize_t(data.size())
                   ? Error{}
                   : Error::message("short write");
    }
    Handle nativeHandle() const override { return fd_; }
    const std::string& nativePath() const override { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
};

TEST_F(ChunkPumpTest, KernelCopiesLocalFilesInSteps) {
    struct Case {
        const char* name;
        bool kernelCopy;
        bool stopAfterFirst;
    } cases[] = {
        {"kernel", true, false}, {"kernel, stopped", true, true}, {"turned off", false, false}};
    const std::int64_t size = 3 * kChunk + 5;
    const auto src = source(size);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop = std::stop_source();
        auto from = std::make_shared<SourceFile>();
        ASSERT_FALSE(SourceFile::openForReading(textOf(src), *from));
        PumpSettings settings = small();
        settings.kernelCopy = c.kernelCopy;
        const std::string part = tree.path("a.part");
        std::vector<std::int64_t> chunks;
        NativePart to(part);
        const Error err = pumpChunks(
            stop.get_token(), to, from, size,
            [&](std::int64_t n) {
                chunks.push_back(n);
                if (c.stopAfterFirst) stop.request_stop();
            },
            settings);
        EXPECT_EQ(to.writes == 0, c.kernelCopy);
        if (c.stopAfterFirst) {
            EXPECT_TRUE(err.is(ErrCancelled));
            EXPECT_EQ(chunks, std::vector<std::int64_t>{kChunk});
            EXPECT_EQ(fs::file_size(pathOf(part)), std::uintmax_t(kChunk));
        } else {
            EXPECT_FALSE(err) << err.text();
            EXPECT_EQ(chunks, (std::vector<std::int64_t>{kChunk, kChunk, kChunk, 5}));
            EXPECT_TRUE(readAll(pathOf(part)) == content(size));
        }
    }
}

// The kernel's copy held to the planned size: no step goes past it, and a source of another
// size fails.
TEST_F(ChunkPumpTest, KernelCopyHeldToSize) {
    struct Case {
        std::int64_t actual, expected;
        bool changed;
    } cases[] = {{2 * kChunk + 5, 2 * kChunk + 5, false},
                 {0, 0, false},
                 {kChunk, 2 * kChunk, true},
                 {2 * kChunk + 5, kChunk + 3, true},
                 {1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.actual) + " of " + std::to_string(c.expected));
        auto from = std::make_shared<SourceFile>();
        ASSERT_FALSE(SourceFile::openForReading(textOf(source(c.actual)), *from));
        PumpSettings settings = small();
        settings.kernelCopy = true;
        settings.holdToSize = true;
        const std::string part = tree.path("held.part");
        std::int64_t reported = 0;
        Error err;
        {
            NativePart to(part);
            err = pumpChunks(
                stop.get_token(), to, from, c.expected, [&](std::int64_t n) { reported += n; },
                settings);
            EXPECT_EQ(to.writes, 0) << "the kernel copies these";
        }
        const std::string written = readAll(pathOf(part));
        EXPECT_EQ(reported, std::int64_t(written.size()));
        if (!c.changed) {
            EXPECT_FALSE(err) << err.text();
            EXPECT_TRUE(written == content(c.actual));
        } else {
            EXPECT_TRUE(err.is(ErrSourceChanged)) << err.text();
            EXPECT_LE(std::int64_t(written.size()), c.expected);
        }
    }
}

// Another file system: the kernel is not asked, the bytes are streamed.
TEST_F(ChunkPumpTest, KernelCopyOnlyWithinOneFileSystem) {
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(shm, ec)) GTEST_SKIP() << "no /dev/shm here";
    struct stat a {
    }, b{};
    if (::stat(shm.c_str(), &a) != 0 || ::stat(tree.root().c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder";
    const std::int64_t size = 2 * kChunk + 1;
    auto from = std::make_shared<SourceFile>();
    ASSERT_FALSE(SourceFile::openForReading(textOf(source(size)), *from));
    const std::string part =
        (shm / ("pixhaul-pump-" + std::to_string(::getpid()) + ".part")).string();
    {
        NativePart to(part);
        EXPECT_FALSE(kernelCanCopy(*from, to));
        const Error err = pumpChunks(stop.get_token(), to, from, size, {}, small());
        EXPECT_FALSE(err) << err.text();
        EXPECT_GT(to.writes, 0);
    }
    EXPECT_TRUE(readAll(part) == content(size));
    fs::remove(part, ec);
}

#endif

}  // namespace
}  // namespace pixhaul::worker
