/*
 * Runs the FUSE server as a child process and ties the mount to the object's life. mount() makes a
 * temporary folder, spawns the server on it and polls until the folder turns into a mount point or
 * the server exits. unmount(), run by the destructor, undoes this in reverse: detach, end the
 * server, remove the folder. Both rely on mountPoint_ and pid_, where an empty path or 0 means
 * there is nothing to undo.
 */
#include "support/writable_fs.h"

#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace pixhaul::testing {

namespace fs = std::filesystem;

namespace {

// A mount point is on a device of its own, unlike its parent folder.
bool mountedAt(const fs::path& point) {
    // If either stat fails the answer is "not mounted", so a folder that has gone is not
    // unmounted.
    struct stat here {};
    struct stat parent {};
    return ::stat(point.c_str(), &here) == 0 && ::stat(point.parent_path().c_str(), &parent) == 0 &&
           here.st_dev != parent.st_dev;
}

const char* answerWord(WritableFs::Locks locks) {
    switch (locks) {
        case WritableFs::Locks::NoLocks:
            return "ENOLCK";
        case WritableFs::Locks::NotSupported:
            return "EOPNOTSUPP";
        case WritableFs::Locks::Kernel:
            break;
    }
    return "ok";
}

bool exited(pid_t pid) {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs. A true result has also reaped it,
    // so the caller must clear pid_ and never signal that number again.
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

WritableFs::WritableFs(fs::path source, Locks locks) : source_(std::move(source)), locks_(locks) {}

WritableFs::~WritableFs() { unmount(); }

bool WritableFs::mount(std::string* why) {
    std::string pattern = (fs::temp_directory_path() / "pixhaul-writablefs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        *why = "cannot create a mount point";
        return false;
    }
    mountPoint_ = pattern;
    std::string program = PIXHAUL_WRITABLE_FS_SERVER;
    std::string source = fs::absolute(source_).string();
    std::string point = mountPoint_.string();
    std::string answer = answerWord(locks_);
    char* argv[] = {program.data(), source.data(), point.data(), answer.data(), nullptr};
    // posix_spawn returns the error number itself rather than setting errno.
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        pid_ = 0;
        *why = "cannot start " + program;
        return false;
    }
    // A deadline, not a pause: the mount shows up as soon as the server has made it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mountedAt(mountPoint_)) {
        if (exited(pid_)) {
            pid_ = 0;
            *why = "the server could not mount (is /dev/fuse there?)";
            return false;
        }
        // pid_ and mountPoint_ stay set here, so the destructor still stops the server and removes
        // the folder.
        if (std::chrono::steady_clock::now() > deadline) {
            *why = "the mount did not appear";
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

void WritableFs::unmount() {
    // The direct call needs privileges; where it is refused, the fusermount3 helper detaches the
    // mount instead.
    if (!mountPoint_.empty() && mountedAt(mountPoint_) &&
        ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
        std::string cmd = "fusermount3 -u -q -z '" + mountPoint_.string() + "'";
        (void)std::system(cmd.c_str());
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // A signal can interrupt the wait, which is then repeated so that the server is reaped.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }
    // rmdir needs a plain empty folder, so it comes after the detach.
    if (!mountPoint_.empty()) ::rmdir(mountPoint_.c_str());
    mountPoint_.clear();
}

}  // namespace pixhaul::testing
