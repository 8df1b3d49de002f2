/*
 * Serves reads of one open file at any offset, with overlapped handles on Windows and pread
 * elsewhere. Opening replaces whatever the target object held and records the path for error texts
 * and the stamp found at that moment. Sequential reads are positional reads at a remembered
 * offset, and that offset is the only state a read changes, so positional reads do not disturb
 * each other. The object owns its handle: a move empties the other side, and the destructor closes
 * what is left.
 */
#include "worker/filespace/source_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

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

namespace {
#ifdef _WIN32
std::error_code windowsError(DWORD code) {
    return std::error_code(static_cast<int>(code), std::system_category());
}
// Win32 transfers take a DWORD count; stay well inside it.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;
#endif
}  // namespace

SourceFile::~SourceFile() { close(); }

SourceFile::SourceFile(SourceFile&& other) noexcept
    : h_(std::exchange(other.h_, kNone)),
      path_(std::move(other.path_)),
      position_(std::exchange(other.position_, 0)),
      opened_(other.opened_) {}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
    // Without this check a self-assignment would close the handle and lose the file.
    if (this != &other) {
        close();
        h_ = std::exchange(other.h_, kNone);
        path_ = std::move(other.path_);
        position_ = std::exchange(other.position_, 0);
        opened_ = other.opened_;
    }
    return *this;
}

ReadResult SourceFile::read(std::span<std::byte> buf) {
    ReadResult r = readAt(position_, buf);
    // A failed or empty read adds 0, so the next call starts at the same offset; a short one goes
    // on right behind the bytes delivered.
    position_ += static_cast<std::int64_t>(r.count);
    return r;
}

#ifdef _WIN32

Error SourceFile::openForReading(const std::string& path, SourceFile& out) {
    // Overlapped, because Windows runs the I/O of a synchronous handle one call at a time.
    HANDLE h = nullptr;
    if (Error err = openRegularFile(path, true, h)) return err;
    // Done only after the open succeeded, so a failed open leaves `out` with the file it had.
    out = SourceFile();
    out.h_ = h;
    out.path_ = path;
    if (Error err = out.stamp(out.opened_.stamp)) {
        out.close();
        return err;
    }
    return {};
}

Error SourceFile::stamp(PathStamp& out) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h_, &info))
        return Error::path("stat", path_, windowsError(::GetLastError()));
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        out = {PathKind::Other, {}};
        return {};
    }
    // The high half is widened before the shift, or its bits would be lost: high 1 and low 5 give
    // 4294967301 bytes.
    const auto size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    out = {PathKind::Regular, {size, modTimeFromWindowsTicks(ticks)}};
    return {};
}

ReadResult SourceFile::readAt(std::int64_t offset, std::span<std::byte> buf) {
    if (buf.empty()) return {};
    // Each call waits on an event of its own: the handle itself is signalled by whichever
    // of the concurrent reads ends first.
    OVERLAPPED ov{};
    // The offset is split into two 32-bit halves: 5368709120 (5 GiB) becomes OffsetHigh 1 and
    // Offset 1073741824.
    ov.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ov.hEvent) return {0, false, Error::path("read", path_, windowsError(::GetLastError()))};
    // A larger buffer is filled only in part; the caller sees a short count without `eof` and has
    // to ask again.
    const DWORD want = static_cast<DWORD>(std::min(buf.size(), kMaxTransfer));
    DWORD n = 0;
    DWORD code = 0;
    if (!::ReadFile(h_, buf.data(), want, nullptr, &ov)) code = ::GetLastError();
    // The read may have finished at once or still be pending. Both cases fetch the count here, and
    // the wait keeps `ov` and `buf` alive until the system is done with them.
    if (code == 0 || code == ERROR_IO_PENDING) {
        code = ::GetOverlappedResult(h_, &ov, &n, TRUE) ? 0 : ::GetLastError();
    }
    ::CloseHandle(ov.hEvent);
    // An overlapped read starting at or past the end reports this code, which is an ordinary end
    // of file here.
    if (code == ERROR_HANDLE_EOF) return {0, true, {}};
    if (code != 0) return {0, false, Error::path("read", path_, windowsError(code))};
    return {n, n == 0, {}};
}

void SourceFile::close() {
    // The exchange leaves kNone behind, so a second close does nothing.
    if (h_ != kNone) ::CloseHandle(std::exchange(h_, kNone));
}

#else

Error SourceFile::openForReading(const std::string& path, SourceFile& out) {
    return openAt(AT_FDCWD, path, path, out);
}

Error SourceFile::openAt(int folder, const std::string& name, const std::string& shown,
                         SourceFile& out) {
    int fd = -1;
    OpenedFile opened;
    if (Error err = openRegularFileAt(folder, name, shown, fd, &opened)) return err;
    out = SourceFile();
    out.h_ = fd;
    out.path_ = shown;
    out.opened_ = opened;
    return {};
}

Error SourceFile::stamp(PathStamp& out) const {
    struct stat st {};
    if (::fstat(h_, &st) != 0)
        return Error::path("stat", path_, std::error_code(errno, std::system_category()));
    out = stampOfStat(st);
    return {};
}

ReadResult SourceFile::readAt(std::int64_t offset, std::span<std::byte> buf) {
    for (;;) {
        const ssize_t n = ::pread(h_, buf.data(), buf.size(), static_cast<off_t>(offset));
        // Zero bytes mean the end only if some were asked for; an empty buffer says nothing about
        // it.
        if (n >= 0) return {static_cast<std::size_t>(n), n == 0 && !buf.empty(), {}};
        // A signal interrupted the call before it read anything, so the same read is tried again.
        if (errno != EINTR)
            return {0, false,
                    Error::path("read", path_, std::error_code(errno, std::system_category()))};
    }
}

void SourceFile::close() {
    // A read-only descriptor has no late write failure to report.
    if (h_ != kNone) ::close(std::exchange(h_, kNone));
}

#endif

}  // namespace pixhaul::worker
