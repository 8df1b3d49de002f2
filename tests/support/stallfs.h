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
//
// Given a Latency, it models a network filespace instead: every file read request, file
// open and metadata call waits its set time on its own server thread (so concurrent calls
// overlap), and the kernel keeps names and attributes for the cache time and reads through
// its page cache with its own read-ahead. The hang rules still apply there, but a stat the
// kernel answers from its cache never reaches them, and slow reads are meant for the plain
// mirror only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pixhaul::testing {

class StallFs {
  public:
    // Stat: lookups, getattr, access and statfs. List: opendir and readdir. Read: read.
    // Flush: the request a close of the file waits for.
    enum class Op { Stat, List, Read, Flush };

    // How long each kind of call waits before it is served, and how long the kernel may
    // keep names and attributes. All zero: a plain mirror that caches nothing.
    struct Latency {
        std::chrono::microseconds read{0};  // per read request the kernel sends
        std::chrono::microseconds open{0};  // per file open
        std::chrono::microseconds metadata{
            0};  // per lookup, getattr, access, statfs, opendir, readdir
        std::chrono::milliseconds kernelCache{0};
        // Delayed calls served together at most, the others waiting their turn in order;
        // 0: no limit.
        std::size_t mostAtOnce = 0;
        // Each delayed call waits a further time drawn at random below this, so that calls
        // made together answer in a shuffled order.
        std::chrono::microseconds spread{0};
    };
    // The delayed kinds of call, and what the server counted of one kind.
    enum class Delay { Read, Open, Metadata };
    struct DelayCounts {
        std::size_t now = 0;    // calls waiting out their delay at this moment
        std::size_t calls = 0;  // calls delayed since the mount
        std::size_t peak = 0;   // most calls waiting at once
    };

    explicit StallFs(std::filesystem::path source);
    StallFs(std::filesystem::path source, Latency latency);
    ~StallFs();
    StallFs(const StallFs&) = delete;
    StallFs& operator=(const StallFs&) = delete;

    // Whether this process can mount a FUSE filesystem at all; `why` says what is missing.
    // The answer is worked out once (by a trial mount) and remembered.
    static bool available(std::string* why);

    // Mounts on a fresh temporary folder (after disconnect, on the same folder again); false
    // with `why` set when that fails.
    bool mount(std::string* why = nullptr);
    // Releases every hang, unmounts and removes the mount folder. Callers still holding
    // files of the mount get up to five seconds before their calls fail. Safe to call twice.
    void unmount();
    // Goes away as a filespace whose client is cut off does: every call in flight fails at
    // once, the mount goes and its empty folder stays behind; the next mount comes back on it
    // with the same paths.
    void disconnect();
    bool mounted() const;
    const std::filesystem::path& mountPoint() const;
    // mountPoint() / rel, with "/" in rel as the separator.
    std::filesystem::path path(const std::string& rel) const;

    // From now on, calls of `op` on `path` block until released. A hung stat is a hung
    // lookup of the name, and the kernel may hold the name's folder meanwhile, so lookups of
    // its siblings can wait too; paths in other folders are always served.
    void hang(const std::string& path, Op op);
    // Once a read of `path` has returned its last byte (or found its end), its stats (an
    // fstat of the open file too) and flushes hang until released (Op::Stat or Op::Flush).
    void hangAfterLastByte(const std::string& path);
    // From now on, reads of `path` that start at or past `offset` block until released
    // (Op::Read), each holding its place among the calls a latency mount serves at once
    // (Latency::mostAtOnce), as a request a real mount never answers holds one of its
    // threads. Reads before the offset are served as usual.
    void hangReadsPast(const std::string& path, std::uint64_t offset);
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

    // Callers blocked in `op` on `path` at this moment (as the server last told).
    std::size_t blocked(const std::string& path, Op op);

    // The counts as they stand after every call that has already returned.
    DelayCounts delayCounts(Delay kind);
    // Waits until at least `callers` calls of `kind` wait out their delay at once. False
    // when the deadline passes first.
    bool waitUntilDelayed(Delay kind, std::size_t callers,
                          std::chrono::steady_clock::time_point deadline);

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pixhaul::testing
