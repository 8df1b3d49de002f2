// Runs under the process's own limits, each in a process of its own (run_child.cpp) with the
// limit lowered there: 64 open files with hundreds of folders, and no thread to spare at all.
// Either way every file is copied.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"

#ifdef PIXHAUL_HAVE_STALLFS
#include "support/stallfs.h"
#endif

extern char** environ;

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempTree;
using Strings = std::vector<std::string>;

struct ChildEnd {
    int status = -1;  // the exit status; -1 when it did not exit
    Strings lines;
};

// Runs the child to its end, its log into `logFile`.
ChildEnd runChild(std::vector<std::string> args, const fs::path& logFile) {
    args.insert(args.begin(), PIXHAUL_RUN_CHILD);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ChildEnd end;
    if (spawned != 0) return end;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    std::string line;
    for (const char c : readAll(logFile)) {
        if (c != '\n') {
            line += c;
            continue;
        }
        end.lines.push_back(line);
        line.clear();
    }
    return end;
}

std::string renderRel(const std::string& sku, const std::string& name) {
    return "2026/products/tavor_studio/luminaires/" + sku + "/product_images/images/renders/" +
           name;
}

std::string skuName(int i) { return "TQ" + std::to_string(1000 + i); }

// Every source file is at its place in the destination, whole.
void expectAllCopied(const fs::path& source, const fs::path& dest, int skus,
                     const std::string& name) {
    int whole = 0;
    for (int i = 0; i < skus; ++i) {
        const fs::path to = dest / "2026/tavor_studio/luminaires" / skuName(i) / "renders" / name;
        if (fs::exists(to) && readAll(to) == readAll(source / renderRel(skuName(i), name))) ++whole;
    }
    EXPECT_EQ(whole, skus);
}

// 64 open files allowed, 300 SKU folders of one file each on a filespace with some latency,
// so that many copies are under way at once, each in folders of its own.
TEST(RunLimits, SixtyFourOpenFilesCopyHundredsOfFolders) {
    constexpr int kSkus = 300;
    TempTree tree;
    for (int i = 0; i < kSkus; ++i) tree.file("vault/" + renderRel(skuName(i), "front.tif"), 9000);
    std::string root = tree.path("vault");
#ifdef PIXHAUL_HAVE_STALLFS
    std::unique_ptr<testing::StallFs> mount;
    if (testing::StallFs::available(nullptr)) {
        using std::chrono::microseconds;
        mount = std::make_unique<testing::StallFs>(
            pathOf(root), testing::StallFs::Latency{
                              microseconds(2000), microseconds(2000), microseconds(200), {}});
        std::string why;
        ASSERT_TRUE(mount->mount(&why)) << why;
        root = textOf(mount->mountPoint());
    }
#endif
    const ChildEnd end =
        runChild({root, tree.path("dest"), "0", "nofile=64"}, pathOf(tree.path("log")));
    ASSERT_FALSE(end.lines.empty());
    EXPECT_EQ(end.lines.back(), "Copied 300 of 300 files (0 already there, 0 failed)");
    EXPECT_EQ(end.status, 0);
    expectAllCopied(pathOf(tree.path("vault")), pathOf(tree.path("dest")), kSkus, "front.tif");
}

// The walk lists many folders at once, within what the limit of open files leaves it, on a
// mount that serves only two calls at once (the others queue): under a low limit as under a
// fair one, no listing is refused and taken for an empty folder, and every file is copied.
TEST(RunLimits, FewOpenFilesAndAMountServingTwoAtOncePlanEveryFile) {
#ifdef PIXHAUL_HAVE_STALLFS
    if (!testing::StallFs::available(nullptr)) GTEST_SKIP() << "FUSE cannot be mounted here";
    constexpr int kSkus = 120;
    TempTree tree;
    for (int i = 0; i < kSkus; ++i) tree.file("vault/" + renderRel(skuName(i), "front.tif"), 900);
    using std::chrono::microseconds;
    testing::StallFs::Latency latency{microseconds(500), microseconds(500), microseconds(500), {}};
    latency.mostAtOnce = 2;
    testing::StallFs mount(pathOf(tree.path("vault")), latency);
    std::string why;
    ASSERT_TRUE(mount.mount(&why)) << why;
    for (const char* nofile : {"nofile=24", "nofile=48", "nofile=96"}) {
        SCOPED_TRACE(nofile);
        const std::string dest = tree.path(std::string("dest-") + nofile);
        const ChildEnd end =
            runChild({textOf(mount.mountPoint()), dest, "0", nofile}, pathOf(tree.path("log")));
        ASSERT_FALSE(end.lines.empty());
        EXPECT_EQ(end.lines.back(), "Copied 120 of 120 files (0 already there, 0 failed)")
            << ::testing::PrintToString(end.lines);
        EXPECT_EQ(end.status, 0);
        expectAllCopied(pathOf(tree.path("vault")), pathOf(dest), kSkus, "front.tif");
    }
    mount.unmount();
#else
    GTEST_SKIP() << "no stalling filesystem here";
#endif
}

// A process that can start no thread at all copies on its own: the files, of several chunks
// each, come from another file system than the destination's, so their bytes go through the
// chunk pump. As root, which the thread limit does not bind, the child runs as nobody.
TEST(RunLimits, NoThreadToSpareStillCopiesEveryFile) {
    constexpr int kSkus = 15;
    TempTree tree;
    fs::path shm = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(shm, ec)) GTEST_SKIP() << "no /dev/shm for a source of its own";
    std::string pattern = (shm / "pixhaul-limits-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path source = pattern;
    struct RemoveAfter {
        fs::path p;
        ~RemoveAfter() { fs::remove_all(p); }
    } removeAfter{source};
    struct stat a {};
    struct stat b {};
    ASSERT_EQ(::stat(source.c_str(), &a), 0);
    ASSERT_EQ(::stat(tree.root().c_str(), &b), 0);
    if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the temporary folder's drive";
    const std::string bytes(5 * (1 << 19) + 7, 'x');
    for (int i = 0; i < kSkus; ++i) {
        const fs::path file = source / renderRel(skuName(i), "front.tif");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes << i;
    }
    // The child may be nobody: it reads the source and writes beside the log.
    for (const auto& e : fs::recursive_directory_iterator(source))
        fs::permissions(
            e.path(), e.is_directory()
                          ? fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write
                          : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(tree.root(), fs::perms::all);

    const ChildEnd end =
        runChild({textOf(source), tree.path("dest"), "0", "nproc=2"}, pathOf(tree.path("log")));
    ASSERT_NE(end.status, 2) << "the child could not lower its thread limit";
    ASSERT_FALSE(end.lines.empty());
    EXPECT_EQ(end.lines.back(), "Copied 15 of 15 files (0 already there, 0 failed)")
        << ::testing::PrintToString(end.lines);
    EXPECT_EQ(end.status, 0);
    expectAllCopied(source, pathOf(tree.path("dest")), kSkus, "front.tif");
}

}  // namespace
}  // namespace pixhaul::worker
