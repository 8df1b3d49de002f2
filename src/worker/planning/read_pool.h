#pragma once
// Reads of the filespace made many at once, each on a thread of the pool and each bounded
// as planning's reads are (see bounded_listing.h): a read that gives no answer for the
// bound, counted from its last answer, is given up alone (its thread left blocked in it,
// another reading in its place), and the caller decides what that means for the rest; a
// stop gives the whole pool up within kStopPoll with ErrCancelled. At most `limit` reads run at
// once; the others wait their turn in the order they were handed over. A read writes only
// into what it shares with its caller; one given up is left to its thread, which ends when
// the filespace answers (or with the process) and touches nothing of the caller's by then.
// Where no thread can be started at all, the reads run on the caller's thread, unbounded,
// rather than not at all.
//
// Thread-safety: one caller thread; the pool's threads are its own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "worker/base/error.h"
#include "worker/base/thread.h"
#include "worker/filespace/folder_reader.h"
#include "worker/planning/walk_tuner.h"

namespace pixhaul::worker {

class ReadPool {
  public:
    // `alive` is to be called whenever the file system has answered one of the read's calls.
    using Read = std::function<void(const AnsweredFn& alive)>;

    // A bound of 0 waits as long as the filespace takes (a stop still ends the wait).
    ReadPool(std::stop_token cancel, std::chrono::milliseconds bound, int limit);
    // Lets the threads end; waits for them unless the pool was given up.
    ~ReadPool();
    ReadPool(const ReadPool&) = delete;
    ReadPool& operator=(const ReadPool&) = delete;

    // Hands `read` over under `id` (the caller's own name for it).
    void submit(std::uint64_t id, Read read);
    // Waits until at least one read handed over has ended or gone unanswered for the bound:
    // gives the ids of those ended since the last call, in the order they ended, and of those
    // given up (`hung`, no longer outstanding; what they write is not to be used). A stop
    // gives the pool up with ErrCancelled. Only while reads are outstanding.
    Error wait(std::vector<std::uint64_t>& ended, std::vector<std::uint64_t>& hung);
    // `held` (what a read made, taken by the caller) is destroyed on one of the pool's
    // threads: a block goes back to the heap of the thread that allocated it, where the
    // pool's next reads take it up again, rather than into the caller's, which could not use
    // it for its own.
    void letGo(std::shared_ptr<const void> held);
    // Reads handed over whose end wait has not given yet.
    std::size_t outstanding() const { return outstanding_; }
    void setLimit(int limit);
    WalkTotals totals() const;

    struct Shared;  // what the threads share with the caller

  private:
    // Starts threads while reads wait for one, up to the limit.
    void staff();
    void giveUp();

    const std::stop_token cancel_;
    const std::chrono::milliseconds bound_;
    const std::shared_ptr<Shared> shared_;
    std::vector<Thread> threads_;
    bool noMoreThreads_ = false;
    bool givenUp_ = false;
    std::size_t outstanding_ = 0;
};

}  // namespace pixhaul::worker
