// The destination's lock on drives that keep no file locks (some network home folders answer
// "No locks available" or "Operation not supported"): the run holds the folder with a lock
// file of its own instead, says so, and a second run is still refused; a dead run's record on
// this machine is taken over, another machine's is not; a lock file that cannot be opened
// for writing (another user's) is locked through a read-only descriptor.

#include "worker/copying/destination_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "run_fixture.h"
#include "support/writable_fs.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::WritableFs;

std::string thisHost() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A process id that no process has now: a child's, once it has ended and been waited for.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class LocklessDestination : public runtest::RunTest,
                            public ::testing::WithParamInterface<WritableFs::Locks> {
  protected:
    void SetUp() override {
        tree.dir("home");
        fs_ = std::make_unique<WritableFs>(tree.root() / "home", GetParam());
        std::string why;
        if (!fs_->mount(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        dest_ = textOf(fs_->mountPoint() / "pix-hauled");
        render("TQ318", "front.tif", 3000);
        render("TQ400", "side.tif", 2000);
    }
    Config lockedJob() const {
        Config c = job();
        c.DestBase = dest_;
        return c;
    }
    std::string lockPath() const { return joinPath(dest_, DestinationLock::kFileName); }

    std::unique_ptr<WritableFs> fs_;
    std::string dest_;
};

INSTANTIATE_TEST_SUITE_P(Answers, LocklessDestination,
                         ::testing::Values(WritableFs::Locks::NoLocks,
                                           WritableFs::Locks::NotSupported),
                         [](const auto& info) {
                             return info.param == WritableFs::Locks::NoLocks ? "NoLocks"
                                                                             : "NotSupported";
                         });

TEST_P(LocklessDestination, RunCopiesWithALockFileOfItsOwnAndSaysSo) {
    const runtest::RunOutput out = run(lockedJob());
    EXPECT_EQ(out.result.end, RunEnd::Complete) << out.result.error.text();
    EXPECT_EQ(out.result.counts.Copied, 2);
    EXPECT_TRUE(std::any_of(out.lines.begin(), out.lines.end(), [](const std::string& line) {
        return line.find("keeps no file locks") != std::string::npos;
    })) << "the log says how the folder is held";
    std::error_code ec;
    EXPECT_FALSE(fs::exists(pathOf(lockPath()), ec)) << "the lock file goes with the run";
}

TEST_P(LocklessDestination, SecondRunIsRefusedWhileTheFirstHoldsTheFolder) {
    fs::create_directories(pathOf(dest_));
    DestinationLock first;
    Error err;
    ASSERT_EQ(first.take(dest_, err), DestinationLock::Outcome::Held) << err.text();
    EXPECT_TRUE(first.ownFile());
    const runtest::RunOutput second = run(lockedJob());
    EXPECT_EQ(second.result.end, RunEnd::DestinationBusy);
    first.release();
    EXPECT_EQ(run(lockedJob()).result.end, RunEnd::Complete);
}

TEST_P(LocklessDestination, RecordOfADeadRunOnThisMachineIsTakenOverAnotherMachinesIsNot) {
    struct Case {
        std::string record;
        bool takenOver;
    };
    const Case cases[] = {
        {"pix-haul " + thisHost() + " " + std::to_string(deadPid()) + "\n", true},
        {"pix-haul " + thisHost() + " " + std::to_string(::getpid()) + "\n", false},
        {"pix-haul another-machine.example " + std::to_string(deadPid()) + "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        fs::create_directories(pathOf(dest_));
        tree.file("record", c.record);
        fs::copy_file(tree.root() / "record", pathOf(lockPath()),
                      fs::copy_options::overwrite_existing);
        const runtest::RunOutput out = run(lockedJob());
        EXPECT_EQ(out.result.end, c.takenOver ? RunEnd::Complete : RunEnd::DestinationBusy);
        fs::remove_all(pathOf(dest_));
    }
}

// A lock file the user may not write (left by another user) still takes the system's lock.
TEST(ForeignLockFile, IsLockedReadOnly) {
    testing::TempTree tree;
    tree.dir("home/pix-hauled");
    WritableFs mounted(tree.root() / "home", WritableFs::Locks::Kernel);
    std::string why;
    if (!mounted.mount(&why)) GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
    const std::string dest = textOf(mounted.mountPoint() / "pix-hauled");
    const fs::path lockFile =
        tree.file(std::string("home/pix-hauled/") + DestinationLock::kFileName);
    fs::permissions(lockFile,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    DestinationLock lock;
    Error err;
    EXPECT_EQ(lock.take(dest, err), DestinationLock::Outcome::Held) << err.text();
    EXPECT_FALSE(lock.ownFile());
    DestinationLock second;
    EXPECT_EQ(second.take(dest, err), DestinationLock::Outcome::Busy);
}

}  // namespace
}  // namespace pixhaul::worker
