#include "support/stallfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <any>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"

namespace pixhaul::testing {
namespace {

namespace fs = std::filesystem;
using Op = StallFs::Op;
using namespace std::chrono_literals;

// errno of a stat, 0 when it worked.
int statError(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? 0 : errno;
}

std::set<std::string> names(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) out.insert(entry.path().filename());
    return out;
}

// Reads the whole file in reads of up to 64 KiB, publishing how much has arrived so far.
std::string readCounting(const fs::path& p, std::atomic<std::size_t>* got) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return {};
    std::string out;
    std::vector<char> buf(64 * 1024);
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) {
        out.append(buf.data(), static_cast<std::size_t>(n));
        *got = out.size();
    }
    ::close(fd);
    return out;
}

bool listedAsMount(const std::string& point) {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.find(" " + point + " ") != std::string::npos) return true;
    }
    return false;
}

bool finished(const std::shared_future<int>& f) {
    return f.wait_for(0s) == std::future_status::ready;
}

class StallFsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        tree_.file("2025/Acme/Fans/fan-01.jpg", 3000);
        tree_.file("2025/Acme/Luminaires/lamp 02.png", "lamp");
        tree_.file("2025/Brio/Fans/fan-07.tif", 0);
        tree_.dir("2025/Brio/Empty");
        tree_.file("big.bin", kBig);
        fs_ = std::make_unique<StallFs>(tree_.root());
        ASSERT_TRUE(fs_->mount(&why)) << why;
    }

    // Runs `call` on its own thread so the test can watch it block in the filesystem. The
    // fixture keeps a handle, so the thread is joined only after the filesystem has released
    // it, even when an assertion ends the test early.
    template <class F>
    auto later(F call) {
        auto f = std::async(std::launch::async, std::move(call)).share();
        pending_.emplace_back(f);
        return f;
    }

    static constexpr std::int64_t kBig = 1'000'003;
    TempTree tree_;
    std::vector<std::any> pending_;
    std::unique_ptr<StallFs> fs_;
};

TEST_F(StallFsTest, MirrorsTheFixtureByteForByte) {
    const char* files[] = {"2025/Acme/Fans/fan-01.jpg", "2025/Acme/Luminaires/lamp 02.png",
                           "2025/Brio/Fans/fan-07.tif", "big.bin"};
    for (const char* rel : files) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(fs::file_size(fs_->path(rel)), fs::file_size(tree_.root() / rel));
        EXPECT_EQ(readAll(fs_->path(rel)), readAll(tree_.root() / rel));
    }
    const char* dirs[] = {"", "2025", "2025/Acme", "2025/Brio", "2025/Brio/Empty"};
    for (const char* rel : dirs) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(fs::is_directory(fs_->path(rel)));
        EXPECT_EQ(names(fs_->path(rel)), names(tree_.root() / rel));
    }
    EXPECT_EQ(statError(fs_->path("2025/Missing")), ENOENT);
    EXPECT_EQ(::open(fs_->path("big.bin").c_str(), O_WRONLY), -1);
}

TEST_F(StallFsTest, HungStatBlocksUntilReleased) {
    // The mount point itself, a folder and a file deep in the tree.
    const char* paths[] = {"", "2025/Acme/Fans", "2025/Brio/Fans/fan-07.tif"};
    for (const char* rel : paths) {
        SCOPED_TRACE(rel);
        EXPECT_FALSE(fs_->waitUntilBlocked(rel, Op::Stat, 20ms));
        fs_->hang(rel, Op::Stat);
        auto stat = later([p = fs_->path(rel)] { return statError(p); });
        ASSERT_TRUE(fs_->waitUntilBlocked(rel, Op::Stat));
        EXPECT_FALSE(finished(stat));
        fs_->release(rel, Op::Stat);
        EXPECT_EQ(stat.get(), 0);
        EXPECT_EQ(statError(fs_->path(rel)), 0);
    }
}

TEST_F(StallFsTest, HungListingBlocksOnlyTheListing) {
    fs_->hang("2025/Acme", Op::List);
    auto listing = later([p = fs_->path("2025/Acme")] { return names(p); });
    ASSERT_TRUE(fs_->waitUntilBlocked("2025/Acme", Op::List));
    EXPECT_TRUE(fs::is_directory(fs_->path("2025/Acme")));
    EXPECT_EQ(names(fs_->path("2025/Brio")), (std::set<std::string>{"Empty", "Fans"}));
    EXPECT_EQ(listing.wait_for(0s), std::future_status::timeout);
    fs_->release("2025/Acme");
    EXPECT_EQ(listing.get(), (std::set<std::string>{"Fans", "Luminaires"}));
}

TEST_F(StallFsTest, HungPathLeavesOtherPathsServed) {
    fs_->hang("2025/Acme/Fans", Op::Stat);
    fs_->hang("big.bin", Op::Read);
    auto stat = later([p = fs_->path("2025/Acme/Fans")] { return statError(p); });
    auto got = std::make_shared<std::atomic<std::size_t>>(0);
    auto read = later([got, p = fs_->path("big.bin")] { return readCounting(p, got.get()); });
    ASSERT_TRUE(fs_->waitUntilBlocked("2025/Acme/Fans", Op::Stat));
    ASSERT_TRUE(fs_->waitUntilBlocked("big.bin", Op::Read));

    // Paths outside the hung entry's folder (which the kernel may hold meanwhile).
    EXPECT_EQ(statError(fs_->path("2025/Brio/Fans")), 0);
    EXPECT_EQ(statError(fs_->path("big.bin")), 0);
    EXPECT_EQ(readAll(fs_->path("2025/Brio/Fans/fan-07.tif")), "");
    EXPECT_EQ(names(fs_->path("2025")), (std::set<std::string>{"Acme", "Brio"}));
    EXPECT_EQ(names(fs_->path("")), (std::set<std::string>{"2025", "big.bin"}));
    EXPECT_FALSE(finished(stat));
    EXPECT_EQ(*got, 0u);

    fs_->releaseAll();
    EXPECT_EQ(stat.get(), 0);
    EXPECT_EQ(read.get(), readAll(tree_.root() / "big.bin"));
}

TEST_F(StallFsTest, SlowReadAdvancesOneChunkAtATime) {
    constexpr std::size_t kChunk = 4096;
    fs_->slowRead("big.bin", kChunk);
    auto got = std::make_shared<std::atomic<std::size_t>>(0);
    auto read = later([got, p = fs_->path("big.bin")] { return readCounting(p, got.get()); });
    for (std::size_t chunk = 0; chunk < 5; ++chunk) {
        SCOPED_TRACE(chunk);
        ASSERT_TRUE(fs_->waitUntilBlocked("big.bin", Op::Read));
        EXPECT_EQ(*got, chunk * kChunk);
        fs_->allowChunks("big.bin");
    }
    ASSERT_TRUE(fs_->waitUntilBlocked("big.bin", Op::Read));
    EXPECT_EQ(*got, 5 * kChunk);
    // Lifting the slow reading lets the rest through at full speed.
    fs_->release("big.bin", Op::Read);
    EXPECT_EQ(read.get(), readAll(tree_.root() / "big.bin"));
}

// Once the last byte of a file is read, its fstat and then its close hang; the bytes came
// whole, and other files are served meanwhile.
TEST_F(StallFsTest, StatAndFlushHangOnceTheLastByteIsRead) {
    fs_->hangAfterLastByte("big.bin");
    const int fd = ::open(fs_->path("big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<char> buf(kBig + 1);
    std::size_t got = 0;
    for (ssize_t n; (n = ::pread(fd, buf.data() + got, buf.size() - got, off_t(got))) > 0;)
        got += std::size_t(n);
    EXPECT_EQ(got, std::size_t(kBig));
    auto stat = later([fd] {
        struct stat st {};
        return ::fstat(fd, &st);
    });
    ASSERT_TRUE(fs_->waitUntilBlocked("big.bin", Op::Stat));
    EXPECT_FALSE(finished(stat));
    EXPECT_EQ(readAll(fs_->path("2025/Acme/Luminaires/lamp 02.png")), "lamp");
    fs_->release("big.bin", Op::Stat);
    EXPECT_EQ(stat.get(), 0);
    fs_->hang("big.bin", Op::Flush);
    auto close = later([fd] { return ::close(fd); });
    ASSERT_TRUE(fs_->waitUntilBlocked("big.bin", Op::Flush));
    EXPECT_FALSE(finished(close));
    fs_->release("big.bin", Op::Flush);
    EXPECT_EQ(close.get(), 0);
}

TEST_F(StallFsTest, UnmountWithHungCallersLetsThemFinish) {
    struct Case {
        const char* rel;
        Op op;
    };
    const Case cases[] = {{"", Op::Stat}, {"2025/Acme", Op::List}, {"big.bin", Op::Read}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        // A fresh mount per case: each ends unmounted.
        fs_ = std::make_unique<StallFs>(tree_.root());
        std::string why;
        ASSERT_TRUE(fs_->mount(&why)) << why;
        const fs::path mountPoint = fs_->mountPoint();
        const fs::path target = fs_->path(c.rel);
        fs_->hang(c.rel, c.op);
        auto call = later([c, target]() -> int {
            if (c.op == Op::Stat) return statError(target);
            if (c.op == Op::List) return names(target).empty() ? ENOENT : 0;
            std::atomic<std::size_t> got{0};
            return readCounting(target, &got).size() == std::size_t(kBig) ? 0 : EIO;
        });
        ASSERT_TRUE(fs_->waitUntilBlocked(c.rel, c.op));
        fs_->unmount();
        EXPECT_FALSE(fs_->mounted());
        // The caller was let go before the mount went away, so its call completed.
        EXPECT_EQ(call.get(), 0);
        EXPECT_FALSE(fs::exists(mountPoint));
    }
}

// A test process that dies with a caller hung in the filesystem must still end, and must
// not leave the mount behind.
TEST_F(StallFsTest, DyingTestProcessWithHungCallerStillEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body again; it keeps the note's place from the parent.
    const fs::path note = tree_.root() / "child-mount.txt";
    ::setenv("PIXHAUL_STALLFS_NOTE", note.c_str(), 0);
    EXPECT_EXIT(
        {
            std::ofstream(std::getenv("PIXHAUL_STALLFS_NOTE")) << fs_->mountPoint().string();
            fs_->hang("", Op::Stat);
            std::thread([p = fs_->mountPoint()] { statError(p); }).detach();
            const bool blocked = fs_->waitUntilBlocked("", Op::Stat);
            std::error_code ec;
            fs::remove_all(tree_.root(), ec);
            std::_Exit(blocked ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
    ::unsetenv("PIXHAUL_STALLFS_NOTE");
    const std::string childMount = readAll(note);
    ASSERT_FALSE(childMount.empty());
    EXPECT_FALSE(listedAsMount(childMount));
    EXPECT_FALSE(fs::exists(childMount));
}

// ---- latency mounts ----

using Delay = StallFs::Delay;

class StallFsLatencyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!StallFs::available(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        for (const char* name : kFiles) tree_.file(name, kSize);
    }

    // A mount whose kernel cache outlives any test, with the given delays.
    void mountWith(StallFs::Latency latency) {
        latency.kernelCache = std::chrono::minutes(10);
        fs_ = std::make_unique<StallFs>(tree_.root(), latency);
        std::string why;
        ASSERT_TRUE(fs_->mount(&why)) << why;
    }

    static constexpr const char* kFiles[] = {"a.tif", "b.tif", "c.tif"};
    static constexpr std::int64_t kSize = 300'007;
    TempTree tree_;
    std::unique_ptr<StallFs> fs_;
};

TEST_F(StallFsLatencyTest, DelaysEveryKindAndCachesNamesButNotContent) {
    mountWith({1ms, 1ms, 1ms});
    const fs::path file = fs_->path("a.tif");
    EXPECT_EQ(readAll(file), readAll(tree_.root() / "a.tif"));
    const auto afterFirst = [&](Delay kind) { return fs_->delayCounts(kind).calls; };
    const std::size_t reads = afterFirst(Delay::Read);
    const std::size_t metadata = afterFirst(Delay::Metadata);
    EXPECT_GE(reads, 1u);
    EXPECT_GE(metadata, 1u);
    EXPECT_EQ(afterFirst(Delay::Open), 1u);
    EXPECT_EQ(fs_->delayCounts(Delay::Read).now, 0u);

    // Names and attributes come from the kernel's cache now.
    EXPECT_EQ(statError(file), 0);
    EXPECT_EQ(fs::file_size(file), std::uintmax_t(kSize));
    EXPECT_EQ(fs_->delayCounts(Delay::Metadata).calls, metadata);

    // Each open reads from the server again: nothing of the first read is kept.
    EXPECT_EQ(readAll(file), readAll(tree_.root() / "a.tif"));
    EXPECT_EQ(fs_->delayCounts(Delay::Open).calls, 2u);
    EXPECT_GT(fs_->delayCounts(Delay::Read).calls, reads);
}

// Calls of one kind, made at once from three threads, all wait out their delay together.
// The delay is far longer than the test; unmounting cuts it short and the calls complete.
TEST_F(StallFsLatencyTest, ConcurrentCallsWaitTogether) {
    struct Case {
        Delay kind;
        StallFs::Latency latency;
        std::function<int(const fs::path&)> call;  // 0 when it worked
    };
    constexpr auto kLong = std::chrono::minutes(10);
    const Case cases[] = {
        {Delay::Read,
         {kLong, 0us, 0us},
         [](const fs::path& p) { return readAll(p).size() == std::size_t(kSize) ? 0 : EIO; }},
        {Delay::Open,
         {0us, kLong, 0us},
         [](const fs::path& p) {
             const int fd = ::open(p.c_str(), O_RDONLY);
             if (fd < 0) return errno;
             ::close(fd);
             return 0;
         }},
        // Folder space of the mount: the kernel serialises lookups within one folder, but
        // not this.
        {Delay::Metadata,
         {0us, 0us, kLong},
         [](const fs::path& p) {
             struct statvfs st {};
             return ::statvfs(p.parent_path().c_str(), &st) == 0 ? 0 : errno;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        mountWith(c.latency);
        std::vector<std::future<int>> calls;
        for (const char* name : kFiles)
            calls.push_back(std::async(std::launch::async, c.call, fs_->path(name)));
        const bool overlapped = fs_->waitUntilDelayed(c.kind, std::size(kFiles),
                                                      std::chrono::steady_clock::now() + 30s);
        const StallFs::DelayCounts counts = fs_->delayCounts(c.kind);
        fs_->unmount();
        EXPECT_TRUE(overlapped) << counts.now << " waiting, at most " << counts.peak;
        for (auto& call : calls) EXPECT_EQ(call.get(), 0);
    }
}

// A mount serving at most two calls at once: three reads made together never wait out
// their delay three at a time, and all complete.
TEST_F(StallFsLatencyTest, ServesNoMoreAtOnceThanItsMost) {
    StallFs::Latency latency{50ms, 0us, 0us};
    latency.mostAtOnce = 2;
    mountWith(latency);
    std::vector<std::future<std::size_t>> calls;
    for (const char* name : kFiles)
        calls.push_back(
            std::async(std::launch::async, [p = fs_->path(name)] { return readAll(p).size(); }));
    for (auto& call : calls) EXPECT_EQ(call.get(), std::size_t(kSize));
    const StallFs::DelayCounts counts = fs_->delayCounts(Delay::Read);
    EXPECT_GE(counts.calls, std::size(kFiles));
    EXPECT_EQ(counts.peak, 2u);
}

}  // namespace
}  // namespace pixhaul::testing
