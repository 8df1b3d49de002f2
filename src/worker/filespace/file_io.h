#pragma once
// Plain file I/O that reports the operating system's own errors: the byte streams a copy
// reads from and writes to, and File, their implementation over a native file handle
// (POSIX descriptors, Win32 handles). Errors carry the operation and the path, with the
// OS error code as their cause. A File also answers for the size and time of what it has
// open and takes a new modification time, so both refer to this very file, not to
// whatever its name points at by then; its native handle lets the kernel copy into it.
//
// Thread-safety: a File belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/filespace/native_file.h"

namespace pixhaul::worker {

struct ReadResult {
    std::size_t count = 0;  // bytes placed at the start of the buffer
    bool eof = false;       // the stream has no more bytes
    Error error;
};

#ifdef _WIN32
using OsFileHandle = void*;  // a HANDLE
#else
using OsFileHandle = int;  // a descriptor
#endif

// Opens an existing regular file read only, by its exact name (the verbatim form on
// Windows), sharing it with others who read, write or rename it. Opening never waits on
// what is not a file (a FIFO put in its place): anything but a regular file fails, a
// folder with the system's own "is a directory", anything else with ErrNotRegularFile.
// `overlapped` (Windows only) opens the handle for overlapped reads. Where the check that it
// is a regular file already asked for its size, time and file system (POSIX), `opened`, if
// given, gets them; on Windows it is left alone.
struct OpenedFile {
    PathStamp stamp;
    std::uint64_t device = 0;
    bool known = false;  // the fields above were filled
};
Error openRegularFile(const std::string& path, bool overlapped, OsFileHandle& out,
                      OpenedFile* opened = nullptr);
#ifndef _WIN32
// The same for the file `name` in the folder open as `folder` (or AT_FDCWD); errors name
// `shown`, the file's whole path.
Error openRegularFileAt(int folder, const std::string& name, const std::string& shown,
                        OsFileHandle& out, OpenedFile* opened = nullptr);
#endif

// Renames the file `from` (UTF-8 text) to `to`, replacing a file there, and fails with the
// operating system's own error. (On Windows the C++ library's rename reports every failure
// but a denied one as an I/O error, hiding the cause.)
Error renameReplacing(const std::string& from, const std::string& to);

// "it is not a regular file": a source that is a device, a pipe or a socket.
extern const Error ErrNotRegularFile;

class ByteReader {
  public:
    virtual ~ByteReader() = default;
    virtual ReadResult read(std::span<std::byte> buf) = 0;
};

class ByteWriter {
  public:
    virtual ~ByteWriter() = default;
    // Writes every byte or fails.
    virtual Error write(std::span<const std::byte> data) = 0;
};

// Which file an open file is, whatever its name: its volume and its number there.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

class File final : public ByteReader, public ByteWriter, public NativeFile {
  public:
    File() = default;
    ~File() override;  // closes silently if still open
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // An existing regular file, read only (see openRegularFile). `path` is UTF-8 text.
    static Error openForReading(const std::string& path, File& out);
    // Creates a new file for reading and writing (0666 before the umask). Fails when
    // anything, even a link, is at `path`: a link there is never followed.
    static Error createNew(const std::string& path, File& out);
#ifndef _WIN32
    // The same for the file `name` in the folder open as `folder`, which lives on the file
    // system `device`: the new file is on it too, so the file knows its kind without asking.
    // Errors name `shown`, the file's whole path.
    static Error createNewAt(int folder, const std::string& name, const std::string& shown,
                             std::uint64_t device, File& out);
#endif

    ReadResult read(std::span<std::byte> buf) override;
    Error write(std::span<const std::byte> data) override;
    // What the open file is; size and last-modification time for a regular file.
    Error stamp(PathStamp& out) const;
    Error identity(FileIdentity& out) const;
    // Sets the last-modification time; the access time is left as it is.
    Error setModified(ModTime t);
    // Closing can report a late write failure; after it the File is closed either way.
    Error close();
    bool isOpen() const;
    Handle nativeHandle() const override { return h_; }
    std::optional<Kind> knownKind() const override { return kind_; }
    const std::string& nativePath() const override { return path_; }

  private:
#ifdef _WIN32
    static constexpr Handle kNone = nullptr;  // a failed open is never kept
#else
    static constexpr Handle kNone = -1;
#endif
    File(Handle h, std::string path) : h_(h), path_(std::move(path)) {}
    Handle h_ = kNone;
    std::string path_;
    std::optional<Kind> kind_;  // what a file made by createNewAt is
};

}  // namespace pixhaul::worker
