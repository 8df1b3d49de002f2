#pragma once
// The memory a run's files may hold in chunks read ahead, shared by every file in flight.
// Each file's chunk pump draws a chunk's bytes from it before it takes a buffer and gives
// them back when the buffer goes. A file's first chunk is always granted, so no file waits
// forever on the others' memory (and a file never waits on itself); every further chunk
// only while it fits beside what is out and the room kept for first chunks not yet taken.
// So what is out never passes the limit while the first chunks of the files in flight fit
// in that room, however the files come and go; more files than that each hold their first
// chunk and nothing more.
//
// The buffers themselves come from the budget's pool: one given back waits there for the
// next chunk of its size, of whichever file, and none goes back to the allocator while the
// budget lasts. Freed and made again by reader threads one after the other, buffers would
// stay behind in the allocator's per-thread arenas and the process would hold far more
// than was ever out; from the pool, it holds the most that was out at once.
//
// Thread-safety: every member may be called from any thread; the lock is held only to
// count and to hand a buffer over.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "worker/base/mutex.h"

namespace pixhaul::worker {

// The run's budget, with room kept for the first chunk of each of the most files a run has
// in flight (48 MiB for 48 files); the files share 80 MiB of further chunks, room for 16 reads
// ahead (the most a file tunes itself to) for five large files at once, or one more each for
// all 48. The figures are in bench/pump_bench.cpp and bench/latency_bench.cpp.
inline constexpr std::int64_t kReadBudget = std::int64_t{128} << 20;

using ChunkBuffer = std::unique_ptr<std::byte[]>;

class ChunkBudget {
  public:
    // `firstsRoom`: of `limit`, the bytes kept for files' first chunks.
    explicit ChunkBudget(std::int64_t limit, std::int64_t firstsRoom = 0)
        : limit_(limit), firstsRoom_(firstsRoom) {}
    ChunkBudget(const ChunkBudget&) = delete;
    ChunkBudget& operator=(const ChunkBudget&) = delete;

    // A file's first chunk: granted whatever is out.
    void takeFirst(std::int64_t bytes);
    // A further chunk: taken when it fits; false, taking nothing, when not.
    bool tryTake(std::int64_t bytes);
    void giveBack(std::int64_t bytes);
    // The file's last chunk, the one its first was counted as.
    void giveBackFirst(std::int64_t bytes);

    // A buffer of `bytes` for a chunk just taken: one from the pool, else a new one. The
    // caller leaves it in place of the chunk, and puts it back when it gives the chunk back.
    ChunkBuffer buffer(std::size_t bytes);
    void putBack(ChunkBuffer buffer, std::size_t bytes);

    std::int64_t limit() const { return limit_; }
    std::int64_t out() const;   // bytes taken and not given back
    std::int64_t peak() const;  // the most that was out at once
    std::int64_t made() const;  // bytes of the buffers the pool has made, in use or not

  private:
    void add(std::int64_t bytes) REQUIRES(countLock_);

    const std::int64_t limit_;
    const std::int64_t firstsRoom_;
    mutable Mutex countLock_;
    std::int64_t out_ GUARDED_BY(countLock_) = 0;
    std::int64_t firstsOut_ GUARDED_BY(countLock_) = 0;  // of out_, the files' first chunks
    std::int64_t peak_ GUARDED_BY(countLock_) = 0;
    std::int64_t made_ GUARDED_BY(countLock_) = 0;
    // Put back, by size.
    std::map<std::size_t, std::vector<ChunkBuffer>> pool_ GUARDED_BY(countLock_);
};

}  // namespace pixhaul::worker
