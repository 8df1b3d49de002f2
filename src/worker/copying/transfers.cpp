#include "worker/copying/transfers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "worker/base/paths.h"
#include "worker/base/process_time.h"
#include "worker/base/stall_bound.h"
#include "worker/base/thread.h"
#include "worker/base/thread_priority.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/transfer_tuner.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {

namespace {

using Clock = std::chrono::steady_clock;

// The destination's file name as a log line shows it.
std::string shownName(const PlannedCopy& file) {
    return shownText(textOf(pathOf(file.Dest).filename()));
}

std::string failLine(const PlannedCopy& file, const Error& err) {
    return "Could not copy " + shownName(file) + ": " + failReason(err);
}

enum class Phase {
    Opening,  // its source is not open yet; the run may give it up
    Started,  // its source is open and its ".part" is being made or written; it ends on its
              // own (the pump bounds its reads)
    Ended,
};

// One file's copy, shared by the run's thread and the copying thread that took it.
struct Transfer {
    Transfer(std::int64_t i, PlannedCopy f, int worker, PumpSettings p,
             std::shared_ptr<KnownFolders> known)
        : index(i), file(std::move(f)), copier(worker), pump(p), folders(std::move(known)) {}
    const std::int64_t index;
    // Its own copies: a copying thread given up may outlive the run.
    const PlannedCopy file;
    const int copier;  // the copying thread that took it
    const PumpSettings pump;
    const std::shared_ptr<KnownFolders> folders;
    const Clock::time_point taken = Clock::now();
    std::stop_source stop;     // this copy alone: given up, or the run halted once it started
    std::int64_t written = 0;  // bytes written so far; the copying thread's own
    std::atomic<bool> slowNoted{false};  // counted once as a sign of a stalling filespace

    std::mutex mu;
    // guarded by mu
    Phase phase = Phase::Opening;
    bool givenUp = false;
};

class CopyPhase {
  public:
    CopyPhase(const std::stop_token& cancel, RunOutlet& out, const std::vector<PlannedCopy>& files,
              const RunOptions& options)
        : cancel_(cancel), out_(out), files_(files), options_(options) {
        pump_.stallBound = options.stallBound;
        pump_.readsAhead = options.readsAhead;
        pump_.budget = options.readBudget ? options.readBudget : defaultReadBudget();
        limit_ = tuned_ ? tuner_.limit() : options.transfers;
    }

    CopyPhaseEnd run();

  private:
    bool halted() const { return cancel_.stop_requested() || stalledOut_.load(); }
    bool startCopier();
    void tend();
    void waitForChange();
    bool giveUp(Transfer& t, FileEnd how);
    void stopIfStarted(Transfer& t);
    void noteSlow(Transfer& t);
    static bool stillOpening(Transfer& t);
    void tune(const std::vector<std::shared_ptr<Transfer>>& inFlight, Clock::time_point now);

    // ---- on a copying thread ----
    void copyFiles(int copier);
    std::shared_ptr<Transfer> take(int copier);
    // False when the run gave the transfer up: the thread then leaves the run alone.
    bool copy(const std::shared_ptr<Transfer>& t);
    void started(Transfer& t);
    void wrote(Transfer& t, std::int64_t n);
    void ended(Transfer& t, const CopyOutcome& outcome);
    void count(Transfer& t, FileEnd how, bool partRemoved, std::vector<std::string> lines);

    const std::stop_token cancel_;
    RunOutlet& out_;
    const std::vector<PlannedCopy>& files_;
    const RunOptions options_;
    PumpSettings pump_;
    const std::shared_ptr<KnownFolders> folders_ = std::make_shared<KnownFolders>();
    std::atomic<bool> stalledOut_{false};
    // What the tuner is fed: bytes written, copies ended, and copies the filespace kept
    // waiting (a quarter of the stall bound for their source to open, or a stalled read).
    std::atomic<std::int64_t> bytes_{0};
    std::atomic<std::int64_t> ended_{0};
    std::atomic<std::int64_t> slow_{0};

    const bool tuned_ = options_.transfers <= 0;
    TransferTuner tuner_{TunerLimits{
        .start = kTransfers,
        .least = 1,
        .most = kMostTransfers,
        .processors =
            static_cast<int>(std::thread::hardware_concurrency())}};  // the run's thread only
    const Clock::time_point began_ = Clock::now();
    const std::chrono::nanoseconds processorAtStart_ = processorTimeUsed();
    std::map<int, Thread> copiers_;  // the run's thread only
    int nextCopier_ = 0;             // the run's thread only

    std::mutex mu_;
    std::condition_variable changed_;
    // guarded by mu_
    std::int64_t next_ = 0;  // the next file to take
    int limit_ = 1;          // copying threads wanted
    int running_ = 0;        // copying threads taking files for the run
    std::map<std::int64_t, std::shared_ptr<Transfer>> inFlight_;
    std::vector<int> finished_;  // copying threads done with the run, to be joined
};

CopyPhaseEnd CopyPhase::run() {
    const auto total = static_cast<std::int64_t>(files_.size());
    const auto wanted = std::clamp<std::int64_t>(limit_, 1, std::max<std::int64_t>(total, 1));
    if (tuned_ && options_.transfersTuned) options_.transfersTuned(limit_);
    for (std::int64_t i = 0; i < wanted; ++i)
        if (!startCopier()) break;
    if (copiers_.empty()) {
        // Not even one thread: copy here, file after file.
        copyFiles(-1);
    }
    while (!copiers_.empty()) {
        waitForChange();
        tend();
    }
    CopyPhaseEnd end = CopyPhaseEnd::Complete;
    if (stalledOut_) {
        end = CopyPhaseEnd::Stalled;
    } else if (cancel_.stop_requested() && out_.tally().finished < total) {
        end = CopyPhaseEnd::Stopped;
    }
    // The bytes of files that were removed leave the count in a last report.
    if (end != CopyPhaseEnd::Complete) out_.reportNow();
    return end;
}

bool CopyPhase::startCopier() {
    const int id = nextCopier_++;
    {
        std::lock_guard lock(mu_);
        ++running_;
    }
    Thread copier;
    if (!copier.start([this, id] {
            if (options_.giveWay) giveWayToForeground();
            copyFiles(id);
        })) {
        std::lock_guard lock(mu_);
        --running_;
        return false;
    }
    copiers_.emplace(id, std::move(copier));
    return true;
}

// A copying thread: takes the next file in plan order, copies it, counts it, and goes on
// until there is nothing left to take or the run halts.
void CopyPhase::copyFiles(int copier) {
    while (std::shared_ptr<Transfer> t = take(copier)) {
        if (!copy(t)) return;  // given up: nothing of the run is ours any more
    }
    if (copier < 0) return;
    std::lock_guard lock(mu_);
    finished_.push_back(copier);
    changed_.notify_all();
}

// Nothing for a copying thread that is one too many for the limit: it leaves the run.
std::shared_ptr<Transfer> CopyPhase::take(int copier) {
    std::lock_guard lock(mu_);
    if (halted() || next_ >= static_cast<std::int64_t>(files_.size()) ||
        (copier >= 0 && running_ > limit_)) {
        if (copier >= 0) --running_;
        return nullptr;
    }
    const std::int64_t index = next_++;
    auto t = std::make_shared<Transfer>(index, files_[static_cast<std::size_t>(index)], copier,
                                        pump_, folders_);
    inFlight_.emplace(index, t);
    return t;
}

// The copy reaches the run only while its transfer is not given up; once it is started or
// ended the run can no longer give it up.
bool CopyPhase::copy(const std::shared_ptr<Transfer>& t) {
    const CopyOutcome outcome = copyFile(
        t->stop.get_token(), t->file, [this, t](std::int64_t n) { wrote(*t, n); },
        [this, t] {
            {
                std::lock_guard lock(t->mu);
                if (t->givenUp) return;  // its stop is set: no ".part" is made
                t->phase = Phase::Started;
            }
            started(*t);
        },
        t->pump, t->folders.get());
    {
        std::lock_guard lock(t->mu);
        if (t->givenUp) return false;
        t->phase = Phase::Ended;
    }
    ended(*t, outcome);
    return true;
}

void CopyPhase::started(Transfer& t) {
    // A stop that came while the source was opened reaches the copy now, before its ".part".
    if (halted()) t.stop.request_stop();
    if (options_.copying) options_.copying(t.index, true);
}

void CopyPhase::wrote(Transfer& t, std::int64_t n) {
    t.written += n;
    bytes_.fetch_add(n, std::memory_order_relaxed);
    out_.addBytes(n);
    // The report may have carried the stop request; the next chunk must see it.
    if (halted()) t.stop.request_stop();
}

// A file's line says what became of it once it has ended: its name when it is complete,
// why it failed otherwise; a file already there, or stopped, has none.
void CopyPhase::ended(Transfer& t, const CopyOutcome& outcome) {
    const Error& err = outcome.error;
    // A failure that left no ".part" behind is an ordinary failure even when the run is
    // halting; one whose ".part" went is the stop's doing.
    if (err && halted() && (outcome.partRemoved || err.is(ErrCancelled))) {
        count(t, FileEnd::Unfinished, outcome.partRemoved, {});
    } else if (err) {
        count(t, err.is(ErrStalled) ? FileEnd::Stalled : FileEnd::Failed, false,
              {failLine(t.file, err)});
    } else if (outcome.copied) {
        count(t, FileEnd::Copied, false, {shownName(t.file)});
    } else {
        count(t, FileEnd::AlreadyThere, false, {});
    }
    std::lock_guard lock(mu_);
    inFlight_.erase(t.index);
}

void CopyPhase::count(Transfer& t, FileEnd how, bool partRemoved, std::vector<std::string> lines) {
    if (options_.copying) options_.copying(t.index, false);
    out_.finish(t.index, how, t.file.Size, t.written, partRemoved, std::move(lines));
    if (how == FileEnd::Stalled) noteSlow(t);
    ended_.fetch_add(1, std::memory_order_relaxed);
    if (how == FileEnd::Stalled && out_.tally().stallsInRow >= kStallsToEnd) stalledOut_ = true;
}

// ---- the run's thread ----

// Joins the copying threads that are done, passes a halt on to the copies in flight, and
// gives up copies that have waited for their source longer than the stall bound, putting a
// new copying thread in the place of each.
void CopyPhase::tend() {
    std::vector<int> finished;
    std::vector<std::shared_ptr<Transfer>> inFlight;
    {
        std::lock_guard lock(mu_);
        finished.swap(finished_);
        for (const auto& [index, t] : inFlight_) inFlight.push_back(t);
    }
    for (int id : finished) {
        auto it = copiers_.find(id);
        if (it == copiers_.end()) continue;
        it->second.join();
        copiers_.erase(it);
    }
    const bool halting = halted();
    const bool bounded = options_.stallBound.count() > 0;
    const auto now = Clock::now();
    for (const std::shared_ptr<Transfer>& t : inFlight) {
        bool gone = false;
        if (halting) {
            // A stop, or a filespace that is not answering: a copy still opening its source
            // is not waited for.
            gone = giveUp(*t, FileEnd::Unfinished);
        } else if (bounded && now - t->taken >= options_.stallBound) {
            gone = giveUp(*t, FileEnd::Stalled);
        }
        if (gone) {
            auto it = copiers_.find(t->copier);
            if (it != copiers_.end()) {
                // Blocked in the filespace: it ends when the filespace answers, or with the
                // process.
                it->second.detach();
                copiers_.erase(it);
            }
            if (!halting) startCopier();
        } else if (halting) {
            stopIfStarted(*t);
        }
    }
    if (tuned_ && !halting) tune(inFlight, now);
}

// Feeds the tuner and brings the copying threads up to its limit; those above it leave as
// they finish their file.
void CopyPhase::tune(const std::vector<std::shared_ptr<Transfer>>& inFlight,
                     Clock::time_point now) {
    if (options_.stallBound.count() > 0) {
        for (const std::shared_ptr<Transfer>& t : inFlight)
            if (now - t->taken >= options_.stallBound / 4 && stillOpening(*t)) noteSlow(*t);
    }
    if (tuner_.observe(now - began_, {bytes_.load(), ended_.load(), slow_.load(),
                                      processorTimeUsed() - processorAtStart_})) {
        {
            std::lock_guard lock(mu_);
            limit_ = tuner_.limit();
        }
        if (options_.transfersTuned) options_.transfersTuned(tuner_.limit());
    }
    std::int64_t more = 0;
    {
        std::lock_guard lock(mu_);
        more = std::min<std::int64_t>(limit_ - running_,
                                      static_cast<std::int64_t>(files_.size()) - next_);
    }
    for (; more > 0; --more)
        if (!startCopier()) break;
}

bool CopyPhase::stillOpening(Transfer& t) {
    std::lock_guard lock(t.mu);
    return t.phase == Phase::Opening;
}

// A copy kept waiting this long (for its source to open, or by a read that stalled) says
// the filespace is struggling; each copy says so once.
void CopyPhase::noteSlow(Transfer& t) {
    if (!t.slowNoted.exchange(true)) slow_.fetch_add(1, std::memory_order_relaxed);
}

// A copy that has opened its source is stopped before its next chunk and removes its ".part".
void CopyPhase::stopIfStarted(Transfer& t) {
    std::lock_guard lock(t.mu);
    if (t.phase == Phase::Started) t.stop.request_stop();
}

// Gives up a copy still opening its source; false when it has moved on.
bool CopyPhase::giveUp(Transfer& t, FileEnd how) {
    {
        std::lock_guard lock(t.mu);
        if (t.phase != Phase::Opening) return false;
        t.givenUp = true;
        t.stop.request_stop();
    }
    {
        std::lock_guard lock(mu_);
        inFlight_.erase(t.index);
        --running_;  // its thread is left to the filespace
    }
    std::vector<std::string> lines;
    if (how == FileEnd::Stalled) lines.push_back(failLine(t.file, ErrStalled));
    count(t, how, false, std::move(lines));
    return true;
}

void CopyPhase::waitForChange() {
    std::unique_lock lock(mu_);
    // Stop requests and files still opening their source are looked at every kStopPoll.
    changed_.wait_for(lock, kStopPoll, [&] { return !finished_.empty(); });
}

}  // namespace

CopyPhaseEnd copyPlanned(const std::stop_token& cancel, RunOutlet& out,
                         const std::vector<PlannedCopy>& files, const RunOptions& options) {
    return CopyPhase(cancel, out, files, options).run();
}

}  // namespace pixhaul::worker
