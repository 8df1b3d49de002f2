#pragma once
// A small RAM-backed disk (tmpfs) mounted on a fresh temporary folder, for tests that need a
// drive that is, or becomes, full. Mounting needs Linux and root; where either is missing,
// mounted() is false and why() says what is missing, so a test can skip with that reason.
// Unmounted and removed when the object dies. One thread.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace pixhaul::testing {

class SmallDisk {
  public:
    explicit SmallDisk(std::int64_t bytes) {
#ifdef __linux__
        if (::geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
            return;
        }
        root_ = std::filesystem::temp_directory_path() /
                ("pixhaul-disk-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
#else
        (void)bytes;
        why_ = "a small tmpfs can be mounted on Linux only";
#endif
    }

    ~SmallDisk() {
#ifdef __linux__
        if (mounted_ && ::umount2(root_.c_str(), 0) != 0) ::umount2(root_.c_str(), MNT_DETACH);
#endif
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove(root_, ec);
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace pixhaul::testing
