#pragma once
// The give-up rule of a run's copies. Every call a copy makes on the filespace (opening its
// source and its folder, each read, the stat after the last byte, the close) is begun and
// ended here, from whatever thread makes it; the run asks which copies the filespace has
// really left without an answer.
//
// A call waiting behind the run's own earlier calls is not the filespace's silence: its quiet
// time starts again whenever a call made before it is answered (the filespace is working
// through the queue in front of it) and whenever a call of its own copy is answered. A copy
// is stuck once one of its calls has been quiet for `stuckAfter` (it then holds no slot of
// the run), and stalled once one has been quiet for the bound while the filespace answered
// others: passed over (a later call was answered first) or with some answer since it went
// quiet; a second try of a stalled copy needs neither. The filespace is silent when calls
// are out and none at all has been answered for the bound; calls passed over and second
// tries are silent on their own account, not the filespace's, and do not count there. So a
// filespace that stops answering altogether is silent, and no copy stalls on its account. A
// copy given up is forgotten: its calls no longer count, and what they answer later only
// shows the filespace alive.
//
// With a run's hold (run_hold.h), a call waits before it starts while the run is paused, and
// every time is taken on the run's clock, which stands still while the run is paused: a call
// out across a pause is no quieter for it, and no copy stalls and the filespace is never
// silent while nothing is asked of it.
//
// Thread-safety: every member from any thread; one lock, held only to count (never while a
// call waits in the hold).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "worker/base/mutex.h"

namespace pixhaul::worker {

class RunHold;

class FilespaceWatch {
  public:
    using Clock = std::chrono::steady_clock;
    using CopyId = std::uint64_t;
    using CallId = std::uint64_t;
    // Reads run on the pump's threads; the other calls on the copy's own thread.
    enum class Call { Open, Read, Stat, Close };

    // `bound` 0: no copy stalls and the filespace is never silent.
    FilespaceWatch(std::chrono::milliseconds bound, std::chrono::milliseconds stuckAfter,
                   std::shared_ptr<const RunHold> hold = nullptr);

    std::chrono::milliseconds bound() const { return bound_; }
    // `now` on the run's clock (itself without a hold).
    Clock::time_point runTime(Clock::time_point now) const;
    // Waits while the run is paused (a copy between its chunks).
    void waitWhilePaused() const;

    // ---- the threads that call the filespace ----
    CallId begin(CopyId copy, Call kind, Clock::time_point now = Clock::now());
    void end(CallId call, Clock::time_point now = Clock::now());
    // The run has let this copy go: it must land nothing.
    bool givenUp(CopyId copy) const;

    // ---- the run ----
    std::vector<CopyId> stalled(Clock::time_point now) const;
    bool stuck(CopyId copy, Clock::time_point now) const;
    // Calls out that have been quiet longer than `stuckAfter`, of any copy, given up or not:
    // what the filespace holds for copies that may never hear back.
    int heldUnanswered(Clock::time_point now) const;
    // In a call on its own thread (not a read), which the run cannot cut short; a copy
    // given up too.
    bool inOwnCall(CopyId copy) const;
    // How long the copy has been in such a call; nothing when it is in none.
    std::optional<Clock::duration> ownCallFor(CopyId copy, Clock::time_point now) const;
    // The kind of the copy's call quiet the longest; nothing when it has none out.
    std::optional<Call> quietestCall(CopyId copy, Clock::time_point now) const;
    bool silent(Clock::time_point now) const;
    void giveUp(CopyId copy);
    // `copy` is a second try: its silence does not count as the filespace's.
    void secondTry(CopyId copy);

  private:
    struct Out {
        CopyId copy;
        Call kind;
        Clock::time_point began;
        Clock::time_point quietSince;
        bool passedOver = false;
    };
    // Whether the silence of `o` is its own rather than the filespace's.
    bool aloneLocked(const Out& o) const REQUIRES(mu_);
    Clock::duration quietestLocked(CopyId copy, Clock::time_point now) const REQUIRES(mu_);

    const std::chrono::milliseconds bound_;
    const std::chrono::milliseconds stuckAfter_;
    const std::shared_ptr<const RunHold> hold_;
    mutable Mutex mu_;
    std::map<CallId, Out> out_ GUARDED_BY(mu_);  // in the order the calls were made
    std::set<CopyId> givenUp_ GUARDED_BY(mu_);
    std::set<CopyId> secondTries_ GUARDED_BY(mu_);
    CallId next_ GUARDED_BY(mu_) = 1;
    Clock::time_point lastAnswer_ GUARDED_BY(mu_){};
};

// One call on the filespace, from its start to the end of the scope; nothing without a watch.
class WatchedCall {
  public:
    WatchedCall(FilespaceWatch* watch, FilespaceWatch::CopyId copy, FilespaceWatch::Call kind)
        : watch_(watch), call_(watch ? watch->begin(copy, kind) : 0) {}
    ~WatchedCall() {
        if (watch_) watch_->end(call_);
    }
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

  private:
    FilespaceWatch* const watch_;
    const FilespaceWatch::CallId call_;
};

}  // namespace pixhaul::worker
