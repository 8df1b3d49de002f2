/*
 * Keeps a table of the filespace calls still out and answers the run's questions from it. begin
 * enters a call, and end takes it out and passes the news of the answer on to the calls that
 * remain. The run's queries change nothing: they compare those quiet times with the moment they
 * are given. Times are put on the run's clock before the lock is taken, so the hold is never asked
 * under it.
 */
#include "worker/copying/filespace_watch.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "worker/copying/run_hold.h"

namespace pixhaul::worker {

FilespaceWatch::FilespaceWatch(std::chrono::milliseconds bound,
                               std::chrono::milliseconds stuckAfter,
                               std::shared_ptr<const RunHold> hold)
    : bound_(bound), stuckAfter_(stuckAfter), hold_(std::move(hold)) {}

FilespaceWatch::Clock::time_point FilespaceWatch::runTime(Clock::time_point now) const {
    return hold_ ? hold_->runTime(now) : now;
}

void FilespaceWatch::waitWhilePaused() const {
    if (hold_) hold_->wait();
}

FilespaceWatch::CallId FilespaceWatch::begin(CopyId copy, Call kind, Clock::time_point now) {
    // The call starts once the run goes on.
    if (hold_ && hold_->wait()) now = Clock::now();
    now = runTime(now);
    MutexLock lock(mu_);
    const CallId id = next_++;
    // Both times start equal; answers move quietSince on, while began stays, so ownCallFor and
    // silent measure from the real start.
    out_.emplace(id, Out{copy, kind, now, now});
    return id;
}

void FilespaceWatch::end(CallId call, Clock::time_point now) {
    now = runTime(now);
    MutexLock lock(mu_);
    // Threads take their time before they get the lock, so an older answer can come in last; it
    // must not move the time back.
    lastAnswer_ = std::max(lastAnswer_, now);
    const auto it = out_.find(call);
    if (it == out_.end()) return;  // its copy was given up
    const CopyId copy = it->second.copy;
    // Ids rise in the order of begin, so the map's order is the calls' order. With 1, 2 and 3 out,
    // an answer to 2 marks 1 as passed over and restarts the quiet time of 3.
    for (auto earlier = out_.begin(); earlier != it; ++earlier) earlier->second.passedOver = true;
    // Later calls may have waited behind this one; the copy's own calls heard from it.
    for (auto later = std::next(it); later != out_.end(); ++later)
        later->second.quietSince = std::max(later->second.quietSince, now);
    for (auto& [id, o] : out_)
        if (o.copy == copy) o.quietSince = std::max(o.quietSince, now);
    out_.erase(it);
}

bool FilespaceWatch::givenUp(CopyId copy) const {
    MutexLock lock(mu_);
    return givenUp_.contains(copy);
}

FilespaceWatch::Clock::duration FilespaceWatch::quietestLocked(CopyId copy,
                                                               Clock::time_point now) const {
    Clock::duration longest{0};
    if (givenUp_.contains(copy)) return longest;
    for (const auto& [id, o] : out_)
        if (o.copy == copy) longest = std::max(longest, now - o.quietSince);
    return longest;
}

bool FilespaceWatch::aloneLocked(const Out& o) const {
    // Strictly later: an answer that restarted this call's quiet time leaves both times equal, and
    // that one must not count.
    return o.passedOver || lastAnswer_ > o.quietSince || secondTries_.contains(o.copy);
}

std::vector<FilespaceWatch::CopyId> FilespaceWatch::stalled(Clock::time_point now) const {
    std::vector<CopyId> found;
    // With a bound of 0 the comparison below would hold for a call that has only just begun.
    if (bound_.count() <= 0) return found;
    now = runTime(now);
    MutexLock lock(mu_);
    for (const auto& [id, o] : out_)
        if (now - o.quietSince >= bound_ && !givenUp_.contains(o.copy) && aloneLocked(o) &&
            std::find(found.begin(), found.end(), o.copy) == found.end())
            found.push_back(o.copy);
    return found;
}

bool FilespaceWatch::stuck(CopyId copy, Clock::time_point now) const {
    now = runTime(now);
    MutexLock lock(mu_);
    return quietestLocked(copy, now) > stuckAfter_;
}

int FilespaceWatch::heldUnanswered(Clock::time_point now) const {
    now = runTime(now);
    MutexLock lock(mu_);
    return static_cast<int>(std::count_if(out_.begin(), out_.end(), [&](const auto& entry) {
        return now - entry.second.quietSince > stuckAfter_;
    }));
}

bool FilespaceWatch::inOwnCall(CopyId copy) const {
    MutexLock lock(mu_);
    return std::any_of(out_.begin(), out_.end(), [&](const auto& entry) {
        return entry.second.copy == copy && entry.second.kind != Call::Read;
    });
}

std::optional<FilespaceWatch::Clock::duration> FilespaceWatch::ownCallFor(
    CopyId copy, Clock::time_point now) const {
    now = runTime(now);
    MutexLock lock(mu_);
    for (const auto& [id, o] : out_)
        if (o.copy == copy && o.kind != Call::Read) return now - o.began;
    return std::nullopt;
}

std::optional<FilespaceWatch::Call> FilespaceWatch::quietestCall(CopyId copy,
                                                                 Clock::time_point now) const {
    now = runTime(now);
    MutexLock lock(mu_);
    std::optional<Call> kind;
    // Below zero, so that a call quiet for no time at all is still found.
    Clock::duration longest{-1};
    for (const auto& [id, o] : out_) {
        if (o.copy != copy || now - o.quietSince <= longest) continue;
        longest = now - o.quietSince;
        kind = o.kind;
    }
    return kind;
}

bool FilespaceWatch::silent(Clock::time_point now) const {
    if (bound_.count() <= 0) return false;
    now = runTime(now);
    MutexLock lock(mu_);
    std::optional<Clock::time_point> since;
    for (const auto& [id, o] : out_)
        if (!o.passedOver && !secondTries_.contains(o.copy) && !givenUp_.contains(o.copy))
            since = std::min(since.value_or(o.began), o.began);
    // Counted from the later of the last answer and the oldest counted call's start, so idle time
    // before that call is left out. With a bound of 30 s, a start at 12 s and an answer at 5 s,
    // silence begins at 42 s.
    return since && now - std::max(lastAnswer_, *since) >= bound_;
}

void FilespaceWatch::secondTry(CopyId copy) {
    MutexLock lock(mu_);
    secondTries_.insert(copy);
}

void FilespaceWatch::giveUp(CopyId copy) {
    MutexLock lock(mu_);
    // The copy's calls stay in the table until they end, so heldUnanswered and inOwnCall still see
    // them.
    givenUp_.insert(copy);
}

}  // namespace pixhaul::worker
