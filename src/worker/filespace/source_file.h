#pragma once
// A copy's source file, opened read-only so that several threads can read it at different
// offsets at once: on a network filespace each read waits for the network, and reads in
// flight together overlap their waits. Reads in order (read) work as well, for one thread.
// Errors carry the operation ("open", "read") and the path, with the OS error as cause,
// worded as File words them.
//
// Thread-safety: readAt and stamp from any number of threads; read from one thread at a
// time; open, moving and destruction with no read in progress.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/filespace/file_ends.h"
#include "worker/filespace/file_io.h"

namespace pixhaul::worker {

class SourceFile final : public PositionalReader, public NativeFile {
  public:
    SourceFile() = default;
    ~SourceFile() override;
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&& other) noexcept;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // An existing file, read only; others may keep reading, writing or renaming it.
    // `path` is UTF-8 text.
    static Error openForReading(const std::string& path, SourceFile& out);
#ifndef _WIN32
    // The same for the file `name` in the folder open as `folder`; errors name `shown`, the
    // file's whole path.
    static Error openAt(int folder, const std::string& name, const std::string& shown,
                        SourceFile& out);
#endif

    // What the open file is now; size and last-modification time for a regular file.
    Error stamp(PathStamp& out) const;
    // What it was when it was opened, as the open itself found out.
    const PathStamp& opened() const { return opened_.stamp; }
    std::optional<Kind> knownKind() const override {
        if (!opened_.known) return std::nullopt;
        return Kind{opened_.stamp.kind == PathKind::Regular, opened_.device};
    }
    ReadResult read(std::span<std::byte> buf) override;
    ReadResult readAt(std::int64_t offset, std::span<std::byte> buf) override;
    Handle nativeHandle() const override { return h_; }
    const std::string& nativePath() const override { return path_; }
    bool isOpen() const { return h_ != kNone; }

  private:
#ifdef _WIN32
    static constexpr Handle kNone = nullptr;
#else
    static constexpr Handle kNone = -1;
#endif
    void close();

    Handle h_ = kNone;
    std::string path_;
    std::int64_t position_ = 0;  // where read goes on
    OpenedFile opened_;
};

}  // namespace pixhaul::worker
