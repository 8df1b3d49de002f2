#pragma once
// One walk of the filespace for one job that several may wait for: the preview starts it,
// and a run of the same job started soon after joins it (or takes its result) instead of
// walking the filespace again, which on a slow mount takes minutes. Only the filespace side
// is shared (walk.h): what lies at the destination each one looks at anew.
//
// The walk runs on a thread of its own. Every holder of the shared_ptr that start gives
// wants it; once the last one lets go, the walk is stopped (a preview that drops it after
// a run has joined leaves the run's walk going). Waiting is bounded by each waiter's own
// stop token, and no lock is held while the filespace is read.
//
// Thread-safety: every member from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "worker/base/catalog.h"
#include "worker/base/stall_bound.h"

namespace pixhaul::worker {

struct SourceWalk;  // planning/walk.h: the engine's own

// How long a finished walk may stand in for a new one. The filespace changes now and then,
// so a walk older than this is made again; within it, a press of Start right after the
// preview copies at once.
inline constexpr std::chrono::minutes kWalkReuse{3};

// Where a walk's age is read from; tests pass their own.
using WalkClock = std::function<std::chrono::steady_clock::time_point()>;
// SKU folders walked, of those found so far.
using WalkProgressFn = std::function<void(std::int64_t walked, std::int64_t found)>;
// Starts the walk's thread; the window passes its counted background tasks.
using WalkSpawn = std::function<void(std::function<void()>)>;

class SharedWalk {
  public:
    // Starts walking the filespace for `job` (a read unanswered for `listingBound` ends the
    // walk as planning's would). An empty `clock` is the steady clock, an empty `spawn` a
    // detached thread of the engine's.
    static std::shared_ptr<SharedWalk> start(const Config& job,
                                             std::chrono::milliseconds listingBound = kStallBound,
                                             WalkClock clock = {}, const WalkSpawn& spawn = {});
    // The last holder is gone: a walk still under way stops.
    ~SharedWalk();
    SharedWalk(const SharedWalk&) = delete;
    SharedWalk& operator=(const SharedWalk&) = delete;

    // The job it walks for.
    const Config& job() const;
    // Whether it may stand in for a walk for `job` now: the very same job (any choice
    // changed walks again), and still walking, or finished without an error and without a
    // folder left out (leftFoldersOut) no longer than kWalkReuse ago.
    bool servesFor(const Config& job) const;
    // Whether it has finished, however.
    bool done() const;

    // Waits until the walk has finished and gives it (its error says whether it is to be
    // used), or nothing once `cancel` is requested first. `onProgress` (may be empty) hears
    // each new count on the calling thread, at most every kStopPoll, and the last one before
    // the walk is given.
    std::shared_ptr<const SourceWalk> wait(std::stop_token cancel,
                                           const WalkProgressFn& onProgress = {}) const;

    struct State;  // what the walk's thread shares with the holders

  private:
    explicit SharedWalk(std::shared_ptr<State> state) : state_(std::move(state)) {}
    const std::shared_ptr<State> state_;
};

}  // namespace pixhaul::worker
