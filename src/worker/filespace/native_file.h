#pragma once
// A byte stream that is an open file of the operating system: its native handle and its
// path. The chunk pump asks for it (dynamic_cast) so that two local files can be copied by
// the kernel itself.
//
// Thread-safety: nativeHandle and nativePath may be called from any thread while the file
// is open.

#include <cstdint>
#include <optional>
#include <string>

namespace pixhaul::worker {

class NativeFile {
  public:
#ifdef _WIN32
    using Handle = void*;  // a HANDLE
#else
    using Handle = int;  // a descriptor
#endif
    // What the open file is, where the file remembers it from opening (a regular file or
    // not, and the file system it lives on), so that nobody asks the system again.
    struct Kind {
        bool regular = false;
        std::uint64_t device = 0;
    };

    virtual ~NativeFile() = default;
    virtual Handle nativeHandle() const = 0;
    virtual std::optional<Kind> knownKind() const { return std::nullopt; }
    // UTF-8 text of the file's path, for error messages.
    virtual const std::string& nativePath() const = 0;
};

}  // namespace pixhaul::worker
