#include "worker/copying/copy_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "mod_time.h"
#include "small_disk.h"
#include "support/fixture_tree.h"
#include "worker/base/paths.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::exportTime;
using testing::modTimeOf;
using testing::readAll;
using testing::setModTime;
using testing::TempTree;

constexpr std::int64_t kMiB = 1 << 20;

// The source's time as planning lists it; none for a path that is no file.
ModTime listedTime(const std::string& src) {
    std::error_code ec;
    const auto t = fs::last_write_time(pathOf(src), ec);
    if (ec) return {};
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(t));
}

// Calls copyFile and records what its callbacks saw.
struct Copier {
    std::vector<std::int64_t> chunks;
    int starts = 0;
    bool chunkBeforeStart = false;
    std::stop_source stop;
    std::function<void(std::int64_t)> afterChunk;
    KnownFolders* folders = nullptr;

    // As planned: the given size, and the source's time as it is now.
    CopyOutcome copy(const std::string& src, const std::string& dest, std::int64_t size) {
        return copy(PlannedCopy{src, dest, size, listedTime(src)});
    }
    CopyOutcome copy(const PlannedCopy& file) {
        return copyFile(
            stop.get_token(), file,
            [&](std::int64_t n) {
                if (starts == 0) chunkBeforeStart = true;
                chunks.push_back(n);
                if (afterChunk) afterChunk(n);
            },
            [&] { ++starts; }, {}, folders);
    }
};

bool exists(const std::string& p) { return fs::exists(fs::symlink_status(pathOf(p))); }

// Win32 error codes, named so that one table of faults compiles everywhere.
enum Win32Error : int { kFileNotFound = 2, kAccessDenied = 5 };

// The cause of a fault the OS reports itself (opening a file): an errno value on POSIX, a
// Win32 error code on Windows.
#ifdef _WIN32
static_assert(kFileNotFound == ERROR_FILE_NOT_FOUND && kAccessDenied == ERROR_ACCESS_DENIED);
std::error_condition osError(std::errc, Win32Error windows) {
    return std::error_condition(windows, std::system_category());
}
constexpr bool kOnWindows = true;
#else
std::error_condition osError(std::errc posix, Win32Error) {
    return std::make_error_condition(posix);
}
constexpr bool kOnWindows = false;
#endif

class CopyFileTest : public ::testing::Test {
  protected:
    TempTree tree;
    std::string dest = tree.path("out/sku/renders/front.tif");
    std::string part = dest + ".part";
};

TEST_F(CopyFileTest, StreamsInChunksOfAtMostOneMebibyte) {
    const auto src = tree.file("src/front.tif", 2 * kMiB + 512);
    Copier c;
    const CopyOutcome out = c.copy(textOf(src), dest, 2 * kMiB + 512);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(c.chunks, (std::vector<std::int64_t>{kMiB, kMiB, 512}));
    EXPECT_EQ(c.starts, 1);
    EXPECT_FALSE(c.chunkBeforeStart);
    EXPECT_EQ(readAll(pathOf(dest)), readAll(src));
    EXPECT_FALSE(exists(part));
}

TEST_F(CopyFileTest, SameSizeAndTimeIsAlreadyThereAndLeftoverPartGoes) {
    const auto src = tree.file("src/front.tif", "new content");
    setModTime(src, exportTime());
    // Same size and time, other bytes: nothing short of reading both tells them apart.
    setModTime(tree.file("out/sku/renders/front.tif", "old content"), exportTime());
    tree.file("out/sku/renders/front.tif.part", "stale");
    Copier c;
    const CopyOutcome out = c.copy(textOf(src), dest, 11);
    EXPECT_FALSE(out.error);
    EXPECT_FALSE(out.copied);
    EXPECT_EQ(c.starts, 0);
    EXPECT_EQ(readAll(pathOf(dest)), "old content");
    EXPECT_FALSE(exists(part));
}

TEST_F(CopyFileTest, ReplacesOtherSizeAndOverwritesLeftoverPart) {
    struct Case {
        const char* name;
        const char* oldDest;  // nullptr: no destination file
    } cases[] = {{"other size", "old"}, {"missing", nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove(pathOf(dest));
        const auto src = tree.file("src/front.tif", "brand new bytes");
        if (k.oldDest) tree.file("out/sku/renders/front.tif", k.oldDest);
        tree.file("out/sku/renders/front.tif.part", std::string(100, 'x'));
        Copier c;
        const CopyOutcome out = c.copy(textOf(src), dest, 15);
        ASSERT_FALSE(out.error) << out.error.text();
        EXPECT_TRUE(out.copied);
        EXPECT_EQ(readAll(pathOf(dest)), "brand new bytes");
        EXPECT_FALSE(exists(part));
    }
}

// A destination of the planned size is the file already copied only when it has the
// source's time too (within 2 s, as coarse file systems keep it); a re-export of the same
// size is copied again.
TEST_F(CopyFileTest, AlreadyThereNeedsTheSameSizeAndTime) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::size_t destSize;
        std::chrono::nanoseconds destOffset;  // destination's time minus the source's
        bool copied;
    } cases[] = {
        {"same size and time", 11, 0ns, false},
        {"kept by a coarse file system", 11, 1900ms, false},
        {"2 s earlier", 11, -2s, false},
        {"3 s later", 11, 3s, true},
        {"copied before a re-export", 11, -24h, true},
        {"other size, same time", 10, 0ns, true},
    };
    const auto src = tree.file("src/front.tif", "new content");
    setModTime(src, exportTime());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string old(k.destSize, 'o');
        setModTime(tree.file("out/sku/renders/front.tif", old), exportTime() + k.destOffset);
        Copier c;
        const CopyOutcome out = c.copy(textOf(src), dest, 11);
        ASSERT_FALSE(out.error) << out.error.text();
        EXPECT_EQ(out.copied, k.copied);
        EXPECT_EQ(readAll(pathOf(dest)), k.copied ? "new content" : old);
        EXPECT_FALSE(exists(part));
    }
}

TEST_F(CopyFileTest, CopyCarriesTheSourceModificationTime) {
    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{10}, kMiB + 1}) {
        SCOPED_TRACE(size);
        fs::remove(pathOf(dest));
        const auto src = tree.file("src/front.tif", size);
        setModTime(src, exportTime());
        Copier c;
        const CopyOutcome out = c.copy(textOf(src), dest, size);
        ASSERT_FALSE(out.error) << out.error.text();
        ASSERT_TRUE(out.copied);
        const auto apart = modTimeOf(pathOf(dest)) - modTimeOf(src);
        EXPECT_LE(std::chrono::abs(apart), std::chrono::seconds(2))
            << "apart by " << std::chrono::duration<double>(apart).count() << " s";
    }
}

// Whatever sits at the ".part" name is removed as itself and a new file of our own is made
// in its place: a link planted there never leads the bytes anywhere else.
TEST_F(CopyFileTest, LeftoverPartOfAnyKindIsReplacedNeverFollowed) {
    const auto src = tree.file("src/front.tif", "image bytes");
    const fs::path victim = tree.file("elsewhere/victim.txt", "keep me");
    const fs::path wouldBe = tree.root() / "elsewhere" / "created.txt";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool needsLinks;  // symbolic links need a privilege that Windows test runs lack
    } cases[] = {
        {"regular file", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "stale"; },
         false},
        {"empty folder", [&](const fs::path& p) { fs::create_directory(p); }, false},
        {"hard link to another file", [&](const fs::path& p) { fs::create_hard_link(victim, p); },
         false},
        {"link to another file", [&](const fs::path& p) { fs::create_symlink(victim, p); }, true},
        {"link to a file not yet there", [&](const fs::path& p) { fs::create_symlink(wouldBe, p); },
         true},
        {"link to a device that is always full",
         [&](const fs::path& p) { fs::create_symlink("/dev/full", p); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.needsLinks && kOnWindows) continue;
        fs::remove_all(tree.root() / "out");
        k.plant(tree.dir("out/sku/renders") / "front.tif.part");
        Copier c;
        const CopyOutcome out = c.copy(textOf(src), dest, 11);
        ASSERT_FALSE(out.error) << out.error.text();
        EXPECT_TRUE(out.copied);
        EXPECT_EQ(readAll(pathOf(dest)), "image bytes");
        EXPECT_EQ(readAll(victim), "keep me");
        EXPECT_FALSE(exists(textOf(wouldBe)));
        EXPECT_FALSE(exists(part));
    }
}

// A change that reaches the source after its last byte was read (same size, another time)
// still keeps the copy from landing: the source is checked once every byte is in.
TEST_F(CopyFileTest, SourceChangedAfterItsLastReadNeverLands) {
    const auto src = tree.file("src/front.tif", 2 * kMiB);
    tree.file("out/sku/renders/front.tif", "previous export");
    Copier c;
    c.afterChunk = [&](std::int64_t) {
        if (c.chunks.size() == 2)
            fs::last_write_time(src, fs::last_write_time(src) - std::chrono::hours(1));
    };
    const CopyOutcome out = c.copy(textOf(src), dest, 2 * kMiB);
    EXPECT_TRUE(out.error.is(ErrSourceChanged)) << out.error.text();
    EXPECT_FALSE(out.copied);
    EXPECT_TRUE(out.partRemoved);
    EXPECT_EQ(readAll(pathOf(dest)), "previous export");
    EXPECT_FALSE(exists(part));
}

// A ".part" name that cannot be cleared (a folder with content) fails the file before any
// byte, with the system's reason, and leaves what is there alone.
TEST_F(CopyFileTest, PartNameHeldByAFolderWithContentFailsCleanly) {
    const auto src = tree.file("src/front.tif", "image bytes");
    tree.file("out/sku/renders/front.tif.part/keep.txt", "x");
    Copier c;
    const CopyOutcome out = c.copy(textOf(src), dest, 11);
    ASSERT_TRUE(out.error);
    EXPECT_FALSE(out.copied);
    EXPECT_FALSE(out.partRemoved);
    ASSERT_NE(out.error.osCause(), nullptr) << out.error.text();
    EXPECT_EQ(failReason(out.error), systemMessage(*out.error.osCause()));
    EXPECT_EQ(c.starts, 1) << "the source was open";
    EXPECT_TRUE(c.chunks.empty());
    EXPECT_FALSE(exists(dest));
    EXPECT_EQ(readAll(tree.root() / "out/sku/renders/front.tif.part/keep.txt"), "x");
}

// A source whose size is not the planned one never lands under its final name: not when it
// differs on opening, nor when it grows or shrinks between chunks. The copy before it stays.
TEST_F(CopyFileTest, SourceThatChangesNeverLands) {
    constexpr std::int64_t kSize = 3 * kMiB;
    struct Case {
        const char* name;
        std::int64_t planned;
        std::function<void(const fs::path&)> afterFirstChunk;
        std::size_t chunks;  // chunks written before the change showed
    } cases[] = {
        {"larger than planned on opening", kSize - 1, {}, 0},
        {"smaller than planned on opening", kSize + 1, {}, 0},
        {"grows between chunks", kSize,
         [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; },
         3},
        {"shrinks between chunks", kSize,
         [](const fs::path& p) { fs::resize_file(p, 2 * kMiB - 5); }, 2},
        {"emptied between chunks", kSize, [](const fs::path& p) { fs::resize_file(p, 0); }, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto src = tree.file("src/front.tif", kSize);
        tree.file("out/sku/renders/front.tif", "previous export");
        Copier c;
        c.afterChunk = [&](std::int64_t) {
            if (c.chunks.size() == 1 && k.afterFirstChunk) k.afterFirstChunk(src);
        };
        const CopyOutcome out = c.copy(textOf(src), dest, k.planned);
        EXPECT_TRUE(out.error.is(ErrSourceChanged)) << out.error.text();
        EXPECT_EQ(failReason(out.error),
                  "it changed while it was being copied; run again to copy the new version");
        EXPECT_FALSE(out.copied);
        // Natively the kernel copies in steps, so the change shows at the next one; reading
        // ahead (Windows), bytes read before the change may still be written, up to all of
        // them, and the source's size and time once they are in tell.
        if (kOnWindows) {
            EXPECT_GE(c.chunks.size(), k.chunks);
            EXPECT_LE(c.chunks.size(), std::size_t(kSize / kMiB));
        } else {
            EXPECT_EQ(c.chunks.size(), k.chunks);
        }
        const bool started = static_cast<bool>(k.afterFirstChunk);
        EXPECT_EQ(c.starts, started ? 1 : 0);
        EXPECT_EQ(out.partRemoved, started);
        EXPECT_EQ(readAll(pathOf(dest)), "previous export");
        EXPECT_FALSE(exists(part));
    }
}

TEST_F(CopyFileTest, EmptySourceIsCopiedUnlessStoppedFirst) {
    const auto src = tree.file("src/empty.tif", "");
    Copier c;
    CopyOutcome out = c.copy(textOf(src), dest, 0);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(fs::file_size(pathOf(dest)), 0u);

    fs::remove(pathOf(dest));
    Copier stopped;
    stopped.stop.request_stop();
    out = stopped.copy(textOf(src), dest, 0);
    EXPECT_TRUE(out.error.is(ErrCancelled));
    EXPECT_FALSE(out.copied);
    EXPECT_FALSE(exists(dest));
    EXPECT_FALSE(exists(part));
}

// A copy stopped before its ".part" exists (a run that gave it up while its source was
// opened) makes none at all and never starts.
TEST_F(CopyFileTest, StoppedBeforeThePartMakesNone) {
    const auto src = tree.file("src/front.tif", 3 * kMiB);
    Copier c;
    c.stop.request_stop();
    const CopyOutcome out = c.copy(textOf(src), dest, 3 * kMiB);
    EXPECT_TRUE(out.error.is(ErrCancelled));
    EXPECT_FALSE(out.copied);
    EXPECT_FALSE(out.partRemoved);
    EXPECT_EQ(c.starts, 0);
    EXPECT_TRUE(c.chunks.empty());
    EXPECT_FALSE(exists(part));
    EXPECT_FALSE(exists(dest));
}

// A stop lands before the next chunk and the old destination survives untouched.
TEST_F(CopyFileTest, StopAfterFirstChunkRemovesPartAndKeepsOldFile) {
    const auto src = tree.file("src/front.tif", 3 * kMiB);
    tree.file("out/sku/renders/front.tif", "previous export");
    Copier c;
    c.afterChunk = [&](std::int64_t) { c.stop.request_stop(); };
    const CopyOutcome out = c.copy(textOf(src), dest, 3 * kMiB);
    EXPECT_TRUE(out.error.is(ErrCancelled));
    EXPECT_FALSE(out.copied);
    EXPECT_TRUE(out.partRemoved);
    EXPECT_EQ(c.chunks.size(), 1u);
    EXPECT_FALSE(exists(part));
    EXPECT_EQ(readAll(pathOf(dest)), "previous export");
}

TEST_F(CopyFileTest, StopAfterTheLastChunkStillFinishesTheFile) {
    const std::int64_t size = kMiB + 10;
    const auto src = tree.file("src/front.tif", size);
    Copier c;
    c.afterChunk = [&](std::int64_t) {
        if (c.chunks.size() == 2) c.stop.request_stop();
    };
    const CopyOutcome out = c.copy(textOf(src), dest, size);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(readAll(pathOf(dest)), readAll(src));
    EXPECT_FALSE(exists(part));
}

// A failed copy must carry the OS cause, show its message alone, and leave no ".part"
// and no destination file.
void expectCleanFailure(const CopyOutcome& out, const std::error_condition& want,
                        const std::string& dest) {
    ASSERT_TRUE(out.error);
    EXPECT_FALSE(out.copied);
    const std::error_code* cause = out.error.osCause();
    ASSERT_NE(cause, nullptr) << out.error.text();
    EXPECT_TRUE(*cause == want) << out.error.text() << " (code " << cause->value() << ")";
    EXPECT_EQ(failReason(out.error), systemMessage(*cause));
    EXPECT_FALSE(exists(dest + ".part"));
    EXPECT_FALSE(fs::is_regular_file(pathOf(dest)));
}

// Faults that hold even for root.
TEST_F(CopyFileTest, FailuresReportTheOsCauseAndLeaveNoPart) {
    const auto goodSrc = tree.file("src/good.tif", 2 * kMiB);
    struct Case {
        const char* name;
        std::function<std::string()> arrange;  // returns the source path
        std::error_condition want;
        bool started;  // the source was open (onStart was called)
    } cases[] = {
        // A source must be a regular file: both refuse a folder when it is opened.
        {"source turned into a folder", [&] { return textOf(tree.dir("src/folder.tif")); },
         osError(std::errc::is_a_directory, kAccessDenied), false},
        // Found by std::filesystem's own checks before it asks the OS, which its MinGW
        // library words in errno terms on Windows too.
        {"destination folder blocked by a file",
         [&] {
             tree.file("out/sku/renders", "not a folder");
             return textOf(goodSrc);
         },
         std::errc::not_a_directory, false},
        // The rename over it is the system's own: Windows denies it.
        {"destination is a folder with content",
         [&] {
             tree.file("out/sku/renders/front.tif/keep.txt", "x");
             return textOf(goodSrc);
         },
         osError(std::errc::is_a_directory, kAccessDenied), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(tree.root() / "out");
        const std::string src = k.arrange();
        Copier c;
        expectCleanFailure(c.copy(src, dest, 2 * kMiB), k.want, dest);
        EXPECT_EQ(c.starts, k.started ? 1 : 0);
    }
}

// Copies that share what they know of their folders look at each folder once, yet a folder
// removed since is made again, and one blocked by a file since still fails cleanly.
TEST_F(CopyFileTest, AKnownFolderThatWentIsMadeAgain) {
    const auto src = tree.file("src/front.tif", 70'000);
    KnownFolders known;
    Copier first;
    first.folders = &known;
    ASSERT_FALSE(first.copy(textOf(src), dest, 70'000).error);
    EXPECT_EQ(known.made(textOf(pathOf(dest).parent_path())), true);

    fs::remove_all(tree.root() / "out");
    Copier again;
    again.folders = &known;
    const CopyOutcome out = again.copy(textOf(src), dest, 70'000);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(readAll(pathOf(dest)), readAll(src));

    fs::remove_all(tree.root() / "out");
    tree.file("out/sku/renders", "not a folder");
    Copier blocked;
    blocked.folders = &known;
    expectCleanFailure(blocked.copy(textOf(src), dest, 70'000), std::errc::not_a_directory, dest);
}

#ifndef _WIN32
// The descriptors the process has open now.
std::size_t openDescriptors() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n - 1;  // the listing's own
}

// A process that runs out of descriptors part way through a copy: the folders held for
// later copies go, the call is made again, and the file lands whole.
TEST_F(CopyFileTest, OutOfDescriptorsTheHeldFoldersGoAndTheCopyGoesOn) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers look at memory through a pipe of their own, which a process out of
    // descriptors cannot make: they would report the copy's own objects as invalid.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    KnownFolders known;
    for (int i = 0; i < 20; ++i) {
        const std::string sku = "sku" + std::to_string(i);
        const auto src = tree.file("src/" + sku + "/front.tif", 10);
        Copier earlier;
        earlier.folders = &known;
        ASSERT_FALSE(earlier.copy(textOf(src), tree.path("out/" + sku + "/front.tif"), 10).error);
    }
    ASSERT_GE(known.handles().heldCount(), 40u) << "the earlier copies hold their folders";
    const auto src = tree.file("src/last/front.tif", 70'000);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = openDescriptors() + 1;  // one to spare: fewer than a copy needs
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    Copier c;
    c.folders = &known;
    const CopyOutcome out = c.copy(textOf(src), dest, 70'000);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_TRUE(out.copied);
    EXPECT_EQ(readAll(pathOf(dest)), readAll(src));
    EXPECT_LT(known.handles().heldCount(), 40u);
}
#endif

// The folders copies hold open follow what is at their paths: a source folder replaced
// since an earlier copy held it is read anew, not the removed one.
TEST_F(CopyFileTest, ASourceFolderReplacedSinceItWasHeldIsReadAnew) {
    KnownFolders known;
    Copier first;
    first.folders = &known;
    const auto src = tree.file("src/front.tif", "first");
    ASSERT_FALSE(first.copy(textOf(src), dest, 5).error);

    fs::remove_all(tree.root() / "src");
    tree.file("src/back.tif", "second!");
    const std::string back = tree.path("out/sku/renders/back.tif");
    Copier second;
    second.folders = &known;
    const CopyOutcome out = second.copy(tree.path("src/back.tif"), back, 7);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_EQ(readAll(pathOf(back)), "second!");
    EXPECT_EQ(readAll(pathOf(dest)), "first");
}

// Copies that share what they know of their folders make a new folder with few calls, yet a
// folder that was there already (a run again, or another program's) is never taken for one
// they made: a file already in it is found there, at any depth below what they know.
TEST_F(CopyFileTest, FoldersAlreadyThereAreNeverTakenForNew) {
    const auto src = tree.file("src/front.tif", "bytes");
    const std::int64_t size = 5;
    KnownFolders known;
    Copier first;
    first.folders = &known;
    ASSERT_FALSE(first.copy(textOf(src), tree.path("out/a/renders/front.tif"), size).error);
    // Made since by someone else, inside a folder these copies made and beside them.
    for (const std::string rel : {"out/a/other/front.tif", "out/b/deep/er/front.tif"}) {
        Copier outside;
        ASSERT_FALSE(outside.copy(textOf(src), tree.path(rel), size).error) << rel;
    }
    struct Case {
        std::string dest;
        bool copied;
    };
    for (const Case& c : std::vector<Case>{{"out/a/other/front.tif", false},
                                           {"out/b/deep/er/front.tif", false},
                                           {"out/a/new/front.tif", true},
                                           {"out/b/deep/new/front.tif", true}}) {
        Copier again;
        again.folders = &known;
        const CopyOutcome out = again.copy(textOf(src), tree.path(c.dest), size);
        ASSERT_FALSE(out.error) << c.dest << ": " << out.error.text();
        EXPECT_EQ(out.copied, c.copied) << c.dest;
        EXPECT_EQ(readAll(pathOf(tree.path(c.dest))), "bytes") << c.dest;
    }
    // A run again into the same folders knows none of them.
    KnownFolders fresh;
    Copier rerun;
    rerun.folders = &fresh;
    const CopyOutcome out = rerun.copy(textOf(src), tree.path("out/b/deep/er/front.tif"), size);
    ASSERT_FALSE(out.error) << out.error.text();
    EXPECT_FALSE(out.copied);
}

TEST_F(CopyFileTest, DanglingLinkSourceReportsTheOsCause) {
    if (kOnWindows)
        GTEST_SKIP() << "symbolic links need a privilege that Windows test runs do not have";
    fs::create_symlink(tree.root() / "gone.tif", tree.dir("src") / "dangling.tif");
    Copier c;
    expectCleanFailure(c.copy(tree.path("src/dangling.tif"), dest, 2 * kMiB),
                       osError(std::errc::no_such_file_or_directory, kFileNotFound), dest);
    EXPECT_EQ(c.starts, 0);
}

#ifndef _WIN32
// A source that became a FIFO after planning: opening it for reading would wait for a
// writer, past any stop request. The copy fails at once, as a source that is not a file.
TEST_F(CopyFileTest, FifoSourceFailsWithoutWaitingForAWriter) {
    const std::string src = joinPath(textOf(tree.dir("src")), "front.tif");
    ASSERT_EQ(::mkfifo(pathOf(src).c_str(), 0644), 0) << std::strerror(errno);
    Copier c;
    std::future<CopyOutcome> done = std::async(std::launch::async, [&] {
        return c.copy(PlannedCopy{src, dest, 4, {}});
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        c.stop.request_stop();
        // Releases the blocked open so the test ends, failing.
        const int writer = ::open(pathOf(src).c_str(), O_WRONLY);
        done.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "opening the FIFO waited for a writer";
    }
    const CopyOutcome out = done.get();
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error.text(), ErrNotRegularFile.text());
    EXPECT_FALSE(out.copied);
    EXPECT_EQ(c.starts, 0);
    EXPECT_FALSE(exists(part));
    EXPECT_FALSE(exists(dest));
}
#endif

// A full disk mid-file: a drive of 512 KiB cannot take the first 1 MiB chunk.
TEST_F(CopyFileTest, FullDiskRemovesPart) {
    testing::SmallDisk disk(512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const auto src = tree.file("src/front.tif", 2 * kMiB);
    const std::string onDisk = textOf(disk.root() / "out" / "front.tif");
    Copier c;
    const CopyOutcome out = c.copy(textOf(src), onDisk, 2 * kMiB);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(failReason(out.error), std::strerror(ENOSPC));
    EXPECT_TRUE(out.partRemoved);
    EXPECT_TRUE(c.chunks.empty());
    EXPECT_FALSE(exists(onDisk + ".part"));
    EXPECT_FALSE(exists(onDisk));
}

TEST(FailReason, OsMessageAloneForFileErrorsOtherwiseTheText) {
    const auto denied = std::make_error_code(std::errc::permission_denied);
    struct Case {
        const char* name;
        Error err;
        std::string want;
    } cases[] = {
        {"path error", Error::path("open", "/src/a.tif", denied), systemMessage(denied)},
        {"link error", Error::link("rename", "/a.part", "/a", denied), systemMessage(denied)},
        {"path error joined after a plain one",
         Error::join(Error::message("copy"), Error::path("open", "/x", denied)),
         systemMessage(denied)},
        {"plain error", Error::message("something odd"), "something odd"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(failReason(k.err), k.want);
    }
}

}  // namespace
}  // namespace pixhaul::worker
