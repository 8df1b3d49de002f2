#include "worker/copying/kernel_copy.h"

#ifdef __linux__

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace pixhaul::worker {

namespace {

// The errors by which the kernel says it cannot copy between these two files at all.
bool declined(int err) {
    switch (err) {
        case EXDEV:
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
        case EBADF:
        case EPERM:
        case ETXTBSY:
            return true;
        default:
            return false;
    }
}

// Whether the source ends at `size`: one byte is read there.
std::optional<Error> endsAt(const NativeFile& from, std::int64_t size) {
    for (;;) {
        char probe = 0;
        const ssize_t n = ::pread(from.nativeHandle(), &probe, 1, static_cast<off_t>(size));
        if (n == 0) return Error{};
        if (n > 0) return ErrSourceChanged;  // it grew
        if (errno != EINTR)
            return Error::path("read", from.nativePath(),
                               std::error_code(errno, std::system_category()));
    }
}

}  // namespace

namespace {

// What a file knows of itself from opening it, else what the system says now.
std::optional<NativeFile::Kind> kindOf(const NativeFile& file) {
    if (std::optional<NativeFile::Kind> known = file.knownKind()) return known;
    struct stat st {};
    if (::fstat(file.nativeHandle(), &st) != 0) return std::nullopt;
    return NativeFile::Kind{S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_dev)};
}

}  // namespace

bool kernelCanCopy(const NativeFile& from, const NativeFile& to) {
    const std::optional<NativeFile::Kind> in = kindOf(from);
    const std::optional<NativeFile::Kind> out = in && in->regular ? kindOf(to) : std::nullopt;
    return out && out->regular && in->device == out->device;
}

std::optional<Error> kernelCopy(const std::stop_token& cancel, const NativeFile& from,
                                const NativeFile& to, std::int64_t size, const ChunkFn& onChunk,
                                std::size_t stepBytes, bool holdToSize) {
    // The source's own position stays where it is, so a decline leaves it untouched.
    loff_t offset = 0;
    std::int64_t done = 0;
    for (;;) {
        if (cancel.stop_requested() && (size <= 0 || done < size)) return ErrCancelled;
        std::size_t step = stepBytes;
        if (holdToSize) {
            if (done >= size) return endsAt(from, size);
            step =
                static_cast<std::size_t>(std::min<std::int64_t>(std::int64_t(step), size - done));
        }
        const ssize_t n =
            ::copy_file_range(from.nativeHandle(), &offset, to.nativeHandle(), nullptr, step, 0);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (done == 0 && declined(err)) return std::nullopt;
            return Error::link("copy", from.nativePath(), to.nativePath(),
                               std::error_code(err, std::system_category()));
        }
        if (n == 0) return holdToSize ? ErrSourceChanged : Error{};  // short of size: it shrank
        if (onChunk) onChunk(n);
        done += n;
    }
}

}  // namespace pixhaul::worker

#endif
