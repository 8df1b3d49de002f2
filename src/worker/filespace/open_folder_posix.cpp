/*
 * Sends each folder call either to the descriptor that open stored in fd_ or, while fd_ is still
 * -1, to the whole path. Both routes fill the same results, so a caller need not know which one
 * ran. Errors made here name whole paths even when the system was given only a name. Once a folder
 * is handed out, the one member that still changes is the cached device number, which createNew
 * passes on with every file it makes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "worker/filespace/open_folder.h"

namespace pixhaul::worker {

namespace {

std::error_code lastError() { return std::error_code(errno, std::system_category()); }

// A descriptor only to name files by (Linux); elsewhere a folder opened for reading does.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
// Unlike O_PATH, this asks for read permission on the folder itself, so one that may be entered
// but not listed fails to open.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

}  // namespace

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
}

Error OpenFolder::open(const std::string& path, std::shared_ptr<const OpenFolder>& out) {
    const int fd = ::open(path.c_str(), kFolderFlags);
    // `out` stays untouched on failure. A path that names something other than a folder ends here
    // too, because of O_DIRECTORY.
    if (fd < 0) return Error::path("open", path, lastError());
    auto folder = std::shared_ptr<OpenFolder>(new OpenFolder(path));
    folder->fd_ = fd;
    out = std::move(folder);
    return {};
}

std::uint64_t OpenFolder::device() const {
    // Relaxed order is enough: the number stands alone, and no other data is published through it.
    std::int64_t known = device_.load(std::memory_order_relaxed);
    if (known < 0) {
        // Copies that ask at once both ask the system, and agree.
        struct stat st {};
        // A failed fstat is kept as 0, which counts as known, so later calls do not ask again.
        known = ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_dev) : 0;
        device_.store(known, std::memory_order_relaxed);
    }
    return static_cast<std::uint64_t>(known);
}

std::shared_ptr<const OpenFolder> OpenFolder::byPath(const std::string& path) {
    return std::shared_ptr<OpenFolder>(new OpenFolder(path));
}

bool OpenFolder::held() const { return fd_ >= 0; }

Error OpenFolder::openSource(const std::string& name, const std::string& whole,
                             SourceFile& out) const {
    if (!held()) return SourceFile::openForReading(whole, out);
    return SourceFile::openAt(fd_, name, whole, out);
}

Error OpenFolder::createNew(const std::string& name, const std::string& whole, File& out) const {
    if (!held()) return File::createNew(whole, out);
    return File::createNewAt(fd_, name, whole, device(), out);
}

Error OpenFolder::rename(const std::string& from, const std::string& wholeFrom,
                         const std::string& to, const std::string& wholeTo) const {
    // Either form replaces an existing `to` in one step, so its name is never missing in between.
    const int r = held() ? ::renameat(fd_, from.c_str(), fd_, to.c_str())
                         : ::rename(wholeFrom.c_str(), wholeTo.c_str());
    if (r != 0) return Error::link("rename", wholeFrom, wholeTo, lastError());
    return {};
}

PathStamp OpenFolder::stamp(const std::string& name, const std::string& whole) const {
    struct stat st {};
    const int r = held() ? ::fstatat(fd_, name.c_str(), &st, 0) : ::stat(whole.c_str(), &st);
    if (r != 0) return {};
    return stampOfStat(st);
}

bool OpenFolder::readOnly(const std::string& name, const std::string& whole) const {
    struct stat st {};
    const int r = held() ? ::fstatat(fd_, name.c_str(), &st, 0) : ::stat(whole.c_str(), &st);
    if (r != 0 || !S_ISREG(st.st_mode)) return false;
    // The first class that matches decides alone. The user's own file with mode 0464 is tested
    // against the owner's bit and counts as read-only, although its group may write it.
    const mode_t write = st.st_uid == ::geteuid()   ? S_IWUSR
                         : st.st_gid == ::getegid() ? S_IWGRP
                                                    : S_IWOTH;
    return (st.st_mode & write) == 0;
}

bool OpenFolder::removeIfSame(const std::string& name, const std::string& whole,
                              const FileIdentity& file, Error& err) const {
    // AT_FDCWD makes the *at calls resolve `which` as plain calls would, so one code path serves
    // both forms.
    const int at = held() ? fd_ : AT_FDCWD;
    const char* which = held() ? name.c_str() : whole.c_str();
    struct stat st {};
    if (::fstatat(at, which, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) err = Error::join(err, Error::path("remove", whole, lastError()));
        return false;
    }
    // Inode numbers repeat across file systems, so only device and inode together identify a file.
    // For a link these are the link's own, which differ from those of its target.
    const FileIdentity there{static_cast<std::uint64_t>(st.st_dev),
                             static_cast<std::uint64_t>(st.st_ino)};
    if (there != file) return false;
    if (::unlinkat(at, which, 0) == 0) return true;
    // ENOENT here means the file went between the look and the unlink: no error, but not removed
    // by this call either.
    if (errno != ENOENT) err = Error::join(err, Error::path("remove", whole, lastError()));
    return false;
}

bool OpenFolder::remove(const std::string& name, const std::string& whole, Error& err) const {
    const int at = held() ? fd_ : AT_FDCWD;
    const char* which = held() ? name.c_str() : whole.c_str();
    // As remove(3): a folder answers the unlink with EISDIR, and then goes as one if empty.
    int r = ::unlinkat(at, which, 0);
    // A folder that still has entries fails this second call, and errno then holds that failure
    // for the report below.
    if (r != 0 && errno == EISDIR) r = ::unlinkat(at, which, AT_REMOVEDIR);
    if (r == 0) return true;
    if (errno != ENOENT) err = Error::join(err, Error::path("remove", whole, lastError()));
    return false;
}

}  // namespace pixhaul::worker
