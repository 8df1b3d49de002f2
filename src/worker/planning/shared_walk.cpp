#include "worker/planning/shared_walk.h"

#include <condition_variable>
#include <optional>
#include <utility>

#include "worker/base/error.h"
#include "worker/base/mutex.h"
#include "worker/base/thread.h"
#include "worker/planning/walk.h"

namespace pixhaul::worker {

namespace {

struct WalkCounts {
    std::int64_t walked = 0;
    std::int64_t found = 0;
    bool operator==(const WalkCounts&) const = default;
};

const Error ErrNoWalkThread = Error::message("no thread could be started for the walk");

}  // namespace

struct SharedWalk::State {
    State(Config walkedJob, WalkClock walkClock)
        : job(std::move(walkedJob)), clock(std::move(walkClock)) {}

    void count(std::int64_t walked, std::int64_t found) {
        MutexLock lock(mu);
        counts = {walked, found};
    }
    void finish(SourceWalk walked) {
        auto result = std::make_shared<const SourceWalk>(std::move(walked));
        const auto now = clock();
        {
            MutexLock lock(mu);
            finished = std::move(result);
            finishedAt = now;
        }
        changed.notify_all();
    }

    const Config job;
    const WalkClock clock;
    std::stop_source stop;  // requested once nobody holds the walk
    mutable Mutex mu;
    mutable std::condition_variable changed;
    WalkCounts counts GUARDED_BY(mu);
    std::shared_ptr<const SourceWalk> finished GUARDED_BY(mu);
    std::chrono::steady_clock::time_point finishedAt GUARDED_BY(mu);
};

std::shared_ptr<SharedWalk> SharedWalk::start(const Config& job,
                                              std::chrono::milliseconds listingBound,
                                              WalkClock clock, const WalkSpawn& spawn) {
    if (!clock) clock = [] { return std::chrono::steady_clock::now(); };
    auto state = std::make_shared<State>(job, std::move(clock));
    // The thread holds the state alone, never a holder's handle, so that dropping the last
    // handle stops it.
    auto work = [state, listingBound] {
        state->finish(walkFilespace(
            state->stop.get_token(), state->job, listingBound,
            [&state](std::int64_t walked, std::int64_t found) { state->count(walked, found); }));
    };
    std::shared_ptr<SharedWalk> walk(new SharedWalk(state));
    if (spawn) {
        spawn(std::move(work));
    } else if (!runDetached(std::move(work))) {
        SourceWalk none;
        none.error = ErrNoWalkThread;
        state->finish(std::move(none));
    }
    return walk;
}

SharedWalk::~SharedWalk() { state_->stop.request_stop(); }

const Config& SharedWalk::job() const { return state_->job; }

bool SharedWalk::servesFor(const Config& job) const {
    if (!(job == state_->job)) return false;
    const auto now = state_->clock();
    MutexLock lock(state_->mu);
    if (!state_->finished) return true;
    // A walk that left folders out is not taken up: the run reads them again.
    return !state_->finished->error && !leftFoldersOut(*state_->finished) &&
           now - state_->finishedAt <= kWalkReuse;
}

bool SharedWalk::done() const {
    MutexLock lock(state_->mu);
    return state_->finished != nullptr;
}

std::shared_ptr<const SourceWalk> SharedWalk::wait(std::stop_token cancel,
                                                   const WalkProgressFn& onProgress) const {
    WalkCounts told;
    for (;;) {
        std::shared_ptr<const SourceWalk> finished;
        WalkCounts counts;
        {
            MutexLock lock(state_->mu);
            const auto until = std::chrono::steady_clock::now() + kStopPoll;
            while (state_->finished == nullptr &&
                   lock.waitUntil(state_->changed, until) == std::cv_status::no_timeout) {
            }
            finished = state_->finished;
            counts = state_->counts;
        }
        // Told with no lock held: the waiter's callback may take its time.
        if (onProgress && counts != told) onProgress(counts.walked, counts.found);
        told = counts;
        if (finished) return finished;
        if (cancel.stop_requested()) return nullptr;
    }
}

}  // namespace pixhaul::worker
