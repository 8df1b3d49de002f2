#pragma once
// The memory a run's files may hold in chunks read ahead, shared by every file in flight.
// Each file's chunk pump draws a chunk's bytes from it before it allocates a buffer and
// gives them back when the buffer goes. A file's first chunk is always granted, even past
// the limit, so no file waits forever on the others' memory (and a file never waits on
// itself); every further chunk only while the budget has room. So the memory of a run stays
// near its limit however many files are in flight, and above it only by the first chunks of
// more files than the limit holds chunks.
//
// Thread-safety: every member may be called from any thread; the lock is held only to
// count.

#include <cstdint>
#include <mutex>

namespace pixhaul::worker {

// The run's budget: room for 16 reads ahead (the most a file tunes itself to) for eight
// large files at once, or two or three for each of the most files a run keeps in flight,
// where 48 files at the fixed four reads ahead used to hold 240 MiB. The figures are in
// bench/pump_bench.cpp.
inline constexpr std::int64_t kReadBudget = std::int64_t{128} << 20;

class ChunkBudget {
  public:
    explicit ChunkBudget(std::int64_t limit = kReadBudget) : limit_(limit) {}
    ChunkBudget(const ChunkBudget&) = delete;
    ChunkBudget& operator=(const ChunkBudget&) = delete;

    // Takes `bytes` when they fit beside what is out; false, taking nothing, when not.
    bool tryTake(std::int64_t bytes);
    // Takes `bytes` whatever is out: a file's first chunk.
    void takeFirst(std::int64_t bytes);
    void giveBack(std::int64_t bytes);

    std::int64_t limit() const { return limit_; }
    std::int64_t out() const;   // bytes taken and not given back
    std::int64_t peak() const;  // the most that was out at once

  private:
    void add(std::int64_t bytes);  // caller holds countLock_

    const std::int64_t limit_;
    mutable std::mutex countLock_;
    // guarded by countLock_
    std::int64_t out_ = 0;
    std::int64_t peak_ = 0;
};

}  // namespace pixhaul::worker
