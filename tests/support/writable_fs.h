#pragma once
// A writable FUSE mirror of a folder whose file locks can be refused, as some network home
// folders refuse them (see writable_fs_server.cpp): a destination for the engine's tests of
// its folder lock. Mounted on a temporary folder while the object lives.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pixhaul::testing {

class WritableFs {
  public:
    // What every flock on the mount gets.
    enum class Locks { Kernel, NoLocks /* ENOLCK */, NotSupported /* EOPNOTSUPP */ };

    WritableFs(std::filesystem::path source, Locks locks);
    ~WritableFs();
    WritableFs(const WritableFs&) = delete;
    WritableFs& operator=(const WritableFs&) = delete;

    // False, with the reason in `why`, when FUSE cannot be mounted here.
    bool mount(std::string* why);
    const std::filesystem::path& mountPoint() const { return mountPoint_; }

  private:
    void unmount();

    std::filesystem::path source_;
    Locks locks_;
    std::filesystem::path mountPoint_;
    pid_t pid_ = 0;
};

}  // namespace pixhaul::testing
