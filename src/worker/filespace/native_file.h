#pragma once
// A byte stream that is an open file of the operating system: its native handle and its
// path. The chunk pump asks for it (dynamic_cast) so that two local files can be copied by
// the kernel itself.
//
// Thread-safety: nativeHandle and nativePath may be called from any thread while the file
// is open.

#include <string>

namespace pixhaul::worker {

class NativeFile {
  public:
#ifdef _WIN32
    using Handle = void*;  // a HANDLE
#else
    using Handle = int;  // a descriptor
#endif
    virtual ~NativeFile() = default;
    virtual Handle nativeHandle() const = 0;
    // UTF-8 text of the file's path, for error messages.
    virtual const std::string& nativePath() const = 0;
};

}  // namespace pixhaul::worker
