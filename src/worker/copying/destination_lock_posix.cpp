#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "worker/base/paths.h"
#include "worker/copying/destination_lock.h"

namespace pixhaul::worker {

namespace {

std::error_code lastError() { return std::error_code(errno, std::system_category()); }

// A run that ends removes the lock file while it still holds it; one that opened the file
// just before may then lock a file no longer in the folder. It finds that out here and opens
// the file again.
bool stillThere(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

DestinationLock::Outcome DestinationLock::take(const std::string& folder, Error& err) {
    release();
    const std::string path = joinPath(folder, kFileName);
    // Each round loses only to a run that ended in between; a few are plenty.
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            err = Error::path("open", path, lastError());
            return Outcome::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const std::error_code why = lastError();
            ::close(fd);
            if (why == std::errc::operation_would_block) return Outcome::Busy;
            err = Error::path("lock", path, why);
            return Outcome::Failed;
        }
        if (stillThere(fd, path)) {
            fd_ = fd;
            path_ = path;
            return Outcome::Held;
        }
        ::close(fd);
    }
    err = Error::message("the lock file " + path + " keeps changing");
    return Outcome::Failed;
}

void DestinationLock::release() {
    if (fd_ < 0) return;
    // Removed while still locked, so no run can take a lock on it that is not the folder's.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool DestinationLock::held() const { return fd_ >= 0; }

}  // namespace pixhaul::worker
