#pragma once
// A read-only FUSE filesystem for reliability tests: it mirrors a fixture folder on a
// temporary mount point and can be told, while mounted, to make chosen paths hang on stat,
// on listing or on read, or to hand out a file's bytes one chunk at a time, so that a probe,
// a scan or a copy meets a filespace that really stops answering.
//
// The filesystem is served by a helper process (pixhaul_stallfs_server) with libfuse's
// multi-threaded loop, so one hung request never holds up another, and a test process that
// crashes or is killed with a caller still hung does not stay stuck: the server sees it go,
// exits, and the kernel fails the hung calls. Paths are relative to the mount root and use
// "/" ("" or "." is the root itself). Rules apply while mounted. mount, unmount and the
// destructor belong to the owning thread; the other members may be called from any thread.
// Unmounting releases every hang first, so blocked callers complete normally.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace pixhaul::testing {

class StallFs {
  public:
    // Stat: lookups, getattr, access and statfs. List: opendir and readdir. Read: read.
    enum class Op { Stat, List, Read };

    explicit StallFs(std::filesystem::path source);
    ~StallFs();
    StallFs(const StallFs&) = delete;
    StallFs& operator=(const StallFs&) = delete;

    // Whether this process can mount a FUSE filesystem at all; `why` says what is missing.
    // The answer is worked out once (by a trial mount) and remembered.
    static bool available(std::string* why);

    // Mounts on a fresh temporary folder; false with `why` set when that fails.
    bool mount(std::string* why = nullptr);
    // Releases every hang, unmounts and removes the mount folder. Callers still holding
    // files of the mount get up to five seconds before their calls fail. Safe to call twice.
    void unmount();
    bool mounted() const;
    const std::filesystem::path& mountPoint() const;
    // mountPoint() / rel, with "/" in rel as the separator.
    std::filesystem::path path(const std::string& rel) const;

    // From now on, calls of `op` on `path` block until released. A hung stat is a hung
    // lookup of the name, and the kernel may hold the name's folder meanwhile, so lookups of
    // its siblings can wait too; paths in other folders are always served.
    void hang(const std::string& path, Op op);
    // Each read of `path` returns at most `chunkBytes` and only once allowChunks lets one
    // through; a read waiting for its chunk counts as blocked.
    void slowRead(const std::string& path, std::size_t chunkBytes);
    void allowChunks(const std::string& path, std::size_t count = 1);

    // Lifts the hang (for Read, the slow reading too) and wakes its blocked callers,
    // which then complete normally.
    void release(const std::string& path, Op op);
    void release(const std::string& path);
    void releaseAll();

    // Waits until a caller is blocked in `op` on `path` (for a slow read: waiting with no
    // chunk left to take). False when the deadline passes first.
    bool waitUntilBlocked(const std::string& path, Op op,
                          std::chrono::steady_clock::time_point deadline);
    bool waitUntilBlocked(const std::string& path, Op op,
                          std::chrono::steady_clock::duration timeout = std::chrono::seconds(10)) {
        return waitUntilBlocked(path, op, std::chrono::steady_clock::now() + timeout);
    }

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pixhaul::testing
