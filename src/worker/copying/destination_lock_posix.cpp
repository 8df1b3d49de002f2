#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sstream>
#include <system_error>

#include "worker/base/paths.h"
#include "worker/copying/destination_lock.h"

namespace pixhaul::worker {

namespace {

std::error_code lastError() { return std::error_code(errno, std::system_category()); }

// Each round loses only to a run that ended in between, or to a dead run's record taken
// over; a few are plenty.
constexpr int kRounds = 16;
// A record of the program's own still empty this long was left by a run that died between
// making it and writing it.
constexpr std::time_t kEmptyRecordStale = 10;

// A run that ends removes the lock file while it still holds it; one that opened the file
// just before may then lock a file no longer in the folder. It finds that out here and opens
// the file again.
bool stillThere(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The drive answers that it keeps no locks at all (some network home folders).
bool locksUnsupported(const std::error_code& why) {
    return why == std::errc::no_lock_available || why == std::errc::operation_not_supported ||
           why == std::errc::function_not_supported;
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "?";
    return name;
}

// What a lock file of the program's own says: which process on which machine holds it.
std::string ownRecord() {
    return "pix-haul " + hostName() + " " + std::to_string(::getpid()) + "\n";
}

std::string contentOf(int fd) {
    char buf[512];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A record whose process is gone: one of this machine naming a process that no longer runs,
// or one left empty long enough. Another machine's processes cannot be asked: its record
// holds.
bool staleRecord(int fd) {
    const std::string record = contentOf(fd);
    if (record.empty()) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && std::time(nullptr) - st.st_mtime >= kEmptyRecordStale;
    }
    std::istringstream in(record);
    std::string word, host;
    long pid = 0;
    if (!(in >> word >> host >> pid) || word != "pix-haul" || pid <= 0) return false;
    return host == hostName() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The lock file opened for writing, or only for reading where writing is refused (a file left
// by another user): a read-only descriptor takes a lock as well. `made` when this call made it.
int openLockFile(const std::string& path, bool& made) {
    made = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        made = fd >= 0;
    }
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return fd;
}

}  // namespace

DestinationLock::Outcome DestinationLock::take(const std::string& folder, Error& err) {
    release();
    const std::string path = joinPath(folder, kFileName);
    for (int round = 0; round < kRounds; ++round) {
        bool made = false;
        const int fd = openLockFile(path, made);
        if (fd < 0) {
            err = Error::path("open", path, lastError());
            return Outcome::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const std::error_code why = lastError();
            ::close(fd);
            if (why == std::errc::operation_would_block) return Outcome::Busy;
            if (made) ::unlink(path.c_str());
            if (locksUnsupported(why)) return takeOwnFile(path, err);
            err = Error::path("lock", path, why);
            return Outcome::Failed;
        }
        if (!stillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        // A record in the file: a run on a machine whose locks do not reach this one holds
        // the folder with a lock file of its own.
        if (!contentOf(fd).empty() && !staleRecord(fd)) {
            ::close(fd);
            return Outcome::Busy;
        }
        fd_ = fd;
        path_ = path;
        return Outcome::Held;
    }
    err = Error::message("the lock file " + path + " keeps changing");
    return Outcome::Failed;
}

// Where the drive keeps no locks: the lock file itself is the lock, made only where none is,
// and naming this process so that a run after a crash on this machine can take it over.
DestinationLock::Outcome DestinationLock::takeOwnFile(const std::string& path, Error& err) {
    for (int round = 0; round < kRounds; ++round) {
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            const std::string record = ownRecord();
            if (::pwrite(fd, record.data(), record.size(), 0) !=
                static_cast<ssize_t>(record.size())) {
                err = Error::path("write", path, lastError());
                ::close(fd);
                ::unlink(path.c_str());
                return Outcome::Failed;
            }
            fd_ = fd;
            path_ = path;
            ownFile_ = true;
            return Outcome::Held;
        }
        if (errno != EEXIST) {
            err = Error::path("open", path, lastError());
            return Outcome::Failed;
        }
        const int existing = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (existing < 0) continue;  // gone in between: try again
        const bool stale = staleRecord(existing);
        ::close(existing);
        if (!stale) return Outcome::Busy;
        ::unlink(path.c_str());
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
    ownFile_ = false;
}

bool DestinationLock::held() const { return fd_ >= 0; }

bool DestinationLock::ownFile() const { return ownFile_; }

}  // namespace pixhaul::worker
