#include "worker/filespace/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pixhaul::worker {

const Error ErrNotRegularFile = Error::message("it is not a regular file");

namespace {
#ifdef _WIN32
std::error_code lastError() {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}
// Win32 transfers take a DWORD count; stay well inside it.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;
#else
std::error_code lastError() { return std::error_code(errno, std::system_category()); }
#endif
}  // namespace

// A close failure is dropped here, so whoever must know about a late write failure calls close()
// before the File goes away.
File::~File() {
    if (isOpen()) (void)close();
}

// The source is left holding kNone, so the handle has one owner and is closed once.
File::File(File&& other) noexcept
    : h_(std::exchange(other.h_, kNone)),
      path_(std::move(other.path_)),
      kind_(std::exchange(other.kind_, std::nullopt)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handle held until now would leak if it were overwritten; the self-assignment check
        // above keeps this from closing the very handle being kept.
        if (isOpen()) (void)close();
        h_ = std::exchange(other.h_, kNone);
        path_ = std::move(other.path_);
        kind_ = std::exchange(other.kind_, std::nullopt);
    }
    return *this;
}

bool File::isOpen() const { return h_ != kNone; }

#ifdef _WIN32

// `out` is written only on success, so a caller has nothing to close after an error.
Error openRegularFile(const std::string& path, bool overlapped, OsFileHandle& out, OpenedFile*) {
    // Others may keep reading, writing or renaming the source while it is copied.
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | (overlapped ? FILE_FLAG_OVERLAPPED : 0);
    HANDLE h = ::CreateFileW(exactPath(pathOf(path)).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Error::path("open", path, lastError());
    // Asked of the open handle rather than the name, so the answer is about what was really
    // opened; the handle is closed again when it is not a disk file.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return ErrNotRegularFile;
    }
    out = h;
    return {};
}

Error renameReplacing(const std::string& from, const std::string& to) {
    if (::MoveFileExW(longPath(pathOf(from)).c_str(), longPath(pathOf(to)).c_str(),
                      MOVEFILE_REPLACE_EXISTING))
        return {};
    return Error::link("rename", from, to, lastError());
}

Error File::openForReading(const std::string& path, File& out) {
    HANDLE h = nullptr;
    if (Error err = openRegularFile(path, false, h)) return err;
    out = File(h, path);
    return {};
}

// CREATE_NEW fails when the name is taken. Without FILE_SHARE_WRITE, others can read, rename or
// delete the new file while it is open, but cannot open it for writing.
Error File::createNew(const std::string& path, File& out) {
    // Opening the reparse point itself: a link planted at `path` makes this fail instead
    // of creating the file it points at.
    HANDLE h = ::CreateFileW(longPath(pathOf(path)).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Error::path("open", path, lastError());
    out = File(h, path);
    return {};
}

namespace {
std::int64_t ticksOf(const FILETIME& ft) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967296 + 5 = 4294967301.
    return static_cast<std::int64_t>((std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime);
}
}  // namespace

Error File::stamp(PathStamp& out) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h_, &info)) return Error::path("stat", path_, lastError());
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        out = {PathKind::Other, {}};
        return {};
    }
    const auto size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    out = {PathKind::Regular, {size, modTimeFromWindowsTicks(ticksOf(info.ftLastWriteTime))}};
    return {};
}

Error File::identity(FileIdentity& out) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h_, &info)) return Error::path("stat", path_, lastError());
    out = {info.dwVolumeSerialNumber,
           (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return {};
}

Error File::setModified(ModTime t) {
    // The reverse of ticksOf: the low 32 bits go in one half and the rest in the other. The null
    // arguments below leave the creation and access times alone.
    const auto ticks = static_cast<std::uint64_t>(windowsTicksFromModTime(t));
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    if (!::SetFileTime(h_, nullptr, nullptr, &ft)) return Error::path("utime", path_, lastError());
    return {};
}

ReadResult File::read(std::span<std::byte> buf) {
    DWORD n = 0;
    // Without the cap, a buffer of exactly 4 GiB would be cut to a count of 0 by the cast. A
    // larger buffer is just filled in part, and the caller reads on.
    const DWORD want = static_cast<DWORD>(std::min(buf.size(), kMaxTransfer));
    if (!::ReadFile(h_, buf.data(), want, &n, nullptr)) {
        // Kept at once, because it is both tested for end of file and reported as the cause.
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF) return {0, true, {}};
        return {0, false,
                Error::path("read", path_,
                            std::error_code(static_cast<int>(code), std::system_category()))};
    }
    // Zero bytes mean the end only if some were asked for; an empty buffer says nothing about it.
    return {n, n == 0 && want > 0, {}};
}

Error File::write(std::span<const std::byte> data) {
    while (!data.empty()) {
        DWORD n = 0;
        // A span of 2.5 GiB goes out as requests of 1, 1 and 0.5 GiB if each is written in full.
        const DWORD want = static_cast<DWORD>(std::min(data.size(), kMaxTransfer));
        if (!::WriteFile(h_, data.data(), want, &n, nullptr))
            return Error::path("write", path_, lastError());
        data = data.subspan(n);
    }
    return {};
}

Error File::close() {
    // The member is cleared before the call, so even a failed close leaves the File closed and the
    // destructor does not close the handle twice. The File must be open on entry.
    HANDLE h = std::exchange(h_, kNone);
    if (!::CloseHandle(h)) return Error::path("close", path_, lastError());
    return {};
}

#else

Error openRegularFile(const std::string& path, bool, OsFileHandle& out, OpenedFile* opened) {
    // AT_FDCWD resolves a relative path against the working directory; an absolute one ignores the
    // folder.
    return openRegularFileAt(AT_FDCWD, path, path, out, opened);
}

Error openRegularFileAt(int folder, const std::string& name, const std::string& shown,
                        OsFileHandle& out, OpenedFile* opened) {
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer, past
    // any stop request.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Error::path("open", shown, lastError());
    struct stat st {};
    Error err;
    // The descriptor is examined, not the name, so a file swapped in after the open cannot pass
    // for the one checked.
    if (::fstat(fd, &st) != 0) {
        err = Error::path("stat", shown, lastError());
    } else if (S_ISDIR(st.st_mode)) {
        // A read-only open of a folder succeeds on POSIX, so this error has to be made by hand.
        err = Error::path("open", shown, std::make_error_code(std::errc::is_a_directory));
    } else if (!S_ISREG(st.st_mode)) {
        err = ErrNotRegularFile;
    } else {
        // Reads of a regular file do not block in that sense; cleared all the same so the
        // descriptor reads as an ordinary one. O_NONBLOCK is the only status flag the open
        // set, so no F_GETFL is needed to keep the others.
        if (::fcntl(fd, F_SETFL, 0) == -1) err = Error::path("open", shown, lastError());
    }
    // `err` already holds its cause, so a change of errno by this close does no harm.
    if (err) {
        ::close(fd);
        return err;
    }
    // Filled only once every check has passed, from the same fstat, which saves the caller a
    // second query.
    if (opened) {
        opened->stamp = stampOfStat(st);
        opened->device = static_cast<std::uint64_t>(st.st_dev);
        opened->known = true;
    }
    out = fd;
    return {};
}

Error renameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    return Error::link("rename", from, to, lastError());
}

Error File::openForReading(const std::string& path, File& out) {
    int fd = -1;
    if (Error err = openRegularFile(path, false, fd)) return err;
    out = File(fd, path);
    return {};
}

namespace {
// O_EXCL with O_CREAT refuses any existing entry, links included, so a copy cannot overwrite what
// is already there.
constexpr int kCreateFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
}  // namespace

Error File::createNew(const std::string& path, File& out) {
    const int fd = ::open(pathOf(path).c_str(), kCreateFlags, 0666);
    if (fd < 0) return Error::path("open", path, lastError());
    out = File(fd, path);
    return {};
}

// The name is resolved inside the open folder, so renaming that folder meanwhile does not send the
// file elsewhere.
Error File::createNewAt(int folder, const std::string& name, const std::string& shown,
                        std::uint64_t device, File& out) {
    const int fd = ::openat(folder, name.c_str(), kCreateFlags, 0666);
    if (fd < 0) return Error::path("open", shown, lastError());
    out = File(fd, shown);
    // Must follow the assignment above, which replaces `kind_` with the temporary's empty one.
    out.kind_ = Kind{true, device};
    return {};
}

Error File::stamp(PathStamp& out) const {
    struct stat st {};
    if (::fstat(h_, &st) != 0) return Error::path("stat", path_, lastError());
    out = stampOfStat(st);
    return {};
}

Error File::identity(FileIdentity& out) const {
    struct stat st {};
    if (::fstat(h_, &st) != 0) return Error::path("stat", path_, lastError());
    out = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return {};
}

Error File::setModified(ModTime t) {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    unixFromModTime(t, seconds, nanoseconds);
    timespec times[2] = {};
    // Entry 0 is the access time, which UTIME_OMIT leaves untouched; entry 1 is the modification
    // time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(nanoseconds);
    if (::futimens(h_, times) != 0) return Error::path("utime", path_, lastError());
    return {};
}

ReadResult File::read(std::span<std::byte> buf) {
    for (;;) {
        const ssize_t n = ::read(h_, buf.data(), buf.size());
        if (n >= 0) return {static_cast<std::size_t>(n), n == 0 && !buf.empty(), {}};
        // A signal that interrupts the call before any byte arrives is no failure: the read is
        // simply made again.
        if (errno != EINTR) return {0, false, Error::path("read", path_, lastError())};
    }
}

Error File::write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const ssize_t n = ::write(h_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::path("write", path_, lastError());
        }
        if (n == 0)  // no progress and no errno: report it as the full device it most likely is
            return Error::path("write", path_, std::make_error_code(std::errc::no_space_on_device));
        // The system may take less than it was offered: if 4 of 10 bytes are written, the next
        // round offers the remaining 6.
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

Error File::close() {
    // Not retried on EINTR: the descriptor is released either way on Linux and the BSDs.
    if (::close(std::exchange(h_, kNone)) != 0) return Error::path("close", path_, lastError());
    return {};
}

#endif

}  // namespace pixhaul::worker
