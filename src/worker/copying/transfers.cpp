#include "worker/copying/transfers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "worker/base/long_path.h"
#include "worker/base/mutex.h"
#include "worker/base/paths.h"
#include "worker/base/plural.h"
#include "worker/base/stall_bound.h"
#include "worker/base/thread.h"
#include "worker/base/thread_priority.h"
#include "worker/copying/chunk_pump.h"
#include "worker/copying/copy_file.h"
#include "worker/copying/copy_queue.h"
#include "worker/copying/filespace_gone.h"
#include "worker/copying/filespace_watch.h"
#include "worker/copying/run_hold.h"
#include "worker/copying/tuning_feed.h"
#include "worker/filespace/file_limit.h"
#include "worker/planning/name_limit.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {

namespace {

using Clock = std::chrono::steady_clock;
using CopyId = FilespaceWatch::CopyId;

// The destination's file name as a log line shows it.
std::string shownName(const PlannedCopy& file) {
    return shownText(textOf(pathOf(file.Dest).filename()));
}

std::string failLine(const PlannedCopy& file, bool secondTry, const Error& err) {
    return "Could not copy " + shownName(file) + (secondTry ? " on a second try" : "") + ": " +
           failReason(err);
}

std::string copiedLine(const PlannedCopy& file, bool secondTry) {
    return shownName(file) + (secondTry ? " (copied on a second try)" : "");
}

std::string keptLine(const PlannedCopy& file) {
    return "Kept " + shownName(file) + ": it is marked read-only, so it was not replaced";
}

// A copy stuck this long in one call holds no slot of the run: another file starts beside it.
std::chrono::milliseconds stuckAfter(std::chrono::milliseconds bound) {
    constexpr std::chrono::milliseconds kStuck{2000};
    return bound.count() > 0 ? std::min(kStuck, bound / 4) : kStuck;
}

// Files in flight before anything is measured. A file larger than two chunks reads one
// chunk at a time at first (chunk_pump.h), one request where a file of its full window
// holds kReadsAhead: files mostly that large start as many more at once, so the run's
// requests in flight start where they would with full windows (no more than the files
// there are; never fewer than kTransfers, which the tuner then starts from).
int startingTransfers(const std::vector<PlannedCopy>& files) {
    const auto count = static_cast<std::int64_t>(files.size());
    std::int64_t bytes = 0;
    for (const PlannedCopy& f : files) bytes += std::max<std::int64_t>(f.Size, 0);
    const auto large = std::int64_t{2} * static_cast<std::int64_t>(kChunkSize);
    if (count == 0 || bytes / count <= large) return kTransfers;
    const auto wanted = std::min<std::int64_t>(count, kTransfers * std::int64_t(kReadsAhead));
    return std::max(kTransfers, static_cast<int>(wanted));
}

// One try at one file, shared by the run's thread and the copying thread that took it.
struct Transfer {
    Transfer(CopyId i, Take what, PlannedCopy f, int worker, PumpSettings p,
             std::shared_ptr<KnownFolders> known, std::shared_ptr<std::atomic<int>> late)
        : id(i),
          take(what),
          file(std::move(f)),
          copier(worker),
          pump(std::move(p)),
          folders(std::move(known)),
          removedLate(std::move(late)) {
        pump.copy = id;
    }
    const CopyId id;
    const Take take;
    // Its own copies: a copying thread let go may outlive the run.
    const PlannedCopy file;
    const int copier;  // the copying thread that took it
    PumpSettings pump;
    const std::shared_ptr<KnownFolders> folders;
    // Counts the ".part" this copy removes once let go, if the run counted it unfinished.
    const std::shared_ptr<std::atomic<int>> removedLate;
    std::stop_source stop;  // this copy alone: given up, or the run halted

    Mutex mu;  // held while the copy tells the run of its bytes
    std::int64_t written GUARDED_BY(mu) = 0;
    bool givenUp GUARDED_BY(mu) = false;   // counted by the run; the copy lands nothing
    bool letGo GUARDED_BY(mu) = false;     // its thread left the run, blocked on the filespace
    bool finished GUARDED_BY(mu) = false;  // copyFile returned
    // Counted unfinished with its ".part" still there: removed later, it counts then.
    bool partOwed GUARDED_BY(mu) = false;
    // Stopped because the filespace went away: it goes back, uncounted.
    bool putBack GUARDED_BY(mu) = false;
};

// How long a stop waits for a copy's call on the filespace before letting the copy go.
constexpr std::chrono::milliseconds kStopGrace{300};

class CopyPhase {
  public:
    CopyPhase(const std::stop_token& cancel, RunOutlet& out, const std::vector<PlannedCopy>& files,
              const RunOptions& options, std::shared_ptr<const RunHold> hold, std::string mountRoot)
        : cancel_(cancel),
          out_(out),
          files_(files),
          options_(options),
          hold_(std::move(hold)),
          mountRoot_(std::move(mountRoot)),
          queue_(static_cast<std::int64_t>(files.size())) {
        // The watch bounds the reads of a run's copies, not the pump's own bound.
        pump_.readsAhead = options.readsAhead;
        pump_.budget = options.readBudget ? options.readBudget : defaultReadBudget();
        pump_.watch = watch_;
        limit_ = feed_.limit();
    }

    CopyPhaseEnd run();

  private:
    bool halted() const { return cancel_.stop_requested() || silentOut_.load(); }
    // A try was left unfinished, or one was never started: a stop during the second tries
    // (every file already counted) cut the phase short all the same.
    bool cutShort();
    bool startCopier();
    void tend();
    void waitForChange();
    // `partOwed`: its ".part" is still there, to be counted as removed once its thread
    // removes it (if that is before the phase ends).
    void giveUp(const std::shared_ptr<Transfer>& t, FileEnd how, bool partRemoved = false,
                bool partOwed = false);
    static bool partOnDisk(const Transfer& t);
    void letGoIfBlocked(const std::shared_ptr<Transfer>& t);
    void watchOver(const std::vector<std::shared_ptr<Transfer>>& inFlight, Clock::time_point now);
    void halt(const std::vector<std::shared_ptr<Transfer>>& inFlight, Clock::time_point now);
    void startWanted();
    bool away() const;
    // ---- the filespace gone away ----
    bool waitsForFilespace(const Error& err);
    void goneAway();
    void putBack(Transfer& t, std::int64_t written);
    bool awaitFilespace(const std::vector<std::shared_ptr<Transfer>>& inFlight,
                        Clock::time_point now);

    // ---- on a copying thread ----
    void copyFiles(int copier);
    std::shared_ptr<Transfer> take(int copier);
    // False when the run let the copy's thread go: it then leaves the run alone.
    bool copy(const std::shared_ptr<Transfer>& t);
    void wrote(Transfer& t, std::int64_t n) REQUIRES(t.mu);
    void ended(Transfer& t, const CopyOutcome& outcome);
    void count(const Transfer& t, FileEnd how, std::int64_t written, bool partRemoved,
               std::vector<std::string> lines);

    const std::stop_token cancel_;
    RunOutlet& out_;
    const std::vector<PlannedCopy>& files_;
    const RunOptions options_;
    const std::shared_ptr<const RunHold> hold_;  // never null
    const std::string mountRoot_;
    Clock::time_point nextLook_{};  // the run's thread only: when a waiting run looks again
    const std::shared_ptr<FilespaceWatch> watch_ = std::make_shared<FilespaceWatch>(
        options_.stallBound, stuckAfter(options_.stallBound), hold_);
    PumpSettings pump_;
    const std::shared_ptr<KnownFolders> folders_ = std::make_shared<KnownFolders>();
    // ".part" files of copies given up unfinished, removed by their threads since.
    const std::shared_ptr<std::atomic<int>> removedLate_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> silentOut_{false};
    // A low limit of open files allows fewer copies at once (file_limit.h).
    const int mostAtOnce_ = copiesAllowed(kMostTransfers);
    TuningFeed feed_{
        options_.transfers > 0 ? std::min(options_.transfers, mostAtOnce_) : 0,
        TunerLimits{.start = std::min(startingTransfers(files_), mostAtOnce_),
                    .least = 1,
                    .most = mostAtOnce_,
                    .processors = static_cast<int>(std::thread::hardware_concurrency())}};
    std::map<int, Thread> copiers_;  // the run's thread only
    int nextCopier_ = 0;             // the run's thread only

    mutable Mutex mu_;
    std::condition_variable changed_;
    CopyQueue queue_ GUARDED_BY(mu_);
    CopyId nextCopy_ GUARDED_BY(mu_) = 1;
    int limit_ GUARDED_BY(mu_) = 1;    // files wanted in flight
    int running_ GUARDED_BY(mu_) = 0;  // copying threads taking files for the run
    int stuck_ GUARDED_BY(mu_) = 0;    // of the copies in flight, those stuck in one call
    int held_ GUARDED_BY(mu_) = 0;     // calls the filespace holds that long, any copy's
    // The filespace went away: no file starts until it is back.
    bool away_ GUARDED_BY(mu_) = false;
    bool unfinished_ GUARDED_BY(mu_) = false;  // a try ended unfinished
    std::map<CopyId, std::shared_ptr<Transfer>> inFlight_ GUARDED_BY(mu_);
    // Copying threads done with the run, to be joined.
    std::vector<int> finished_ GUARDED_BY(mu_);
};

CopyPhaseEnd CopyPhase::run() {
    const auto total = static_cast<std::int64_t>(files_.size());
    if (feed_.tuned()) out_.tell(TransfersTuned{feed_.limit()});
    startWanted();
    if (copiers_.empty()) {
        // Not even one thread: copy here, file after file.
        copyFiles(-1);
    }
    for (;;) {
        bool more = false;
        {
            MutexLock lock(mu_);
            more = !halted() && queue_.waiting() > 0;
        }
        if (copiers_.empty() && !more) break;
        waitForChange();
        tend();
        if (copiers_.empty() && more && !away() && !startCopier()) break;
    }
    CopyPhaseEnd end = CopyPhaseEnd::Complete;
    if (silentOut_) {
        end = CopyPhaseEnd::Stalled;
    } else if (cancel_.stop_requested() && (out_.counts().DoneFiles < total || cutShort())) {
        end = CopyPhaseEnd::Stopped;
    }
    // The bytes of files that were removed leave the count in a last report.
    out_.removedLater(removedLate_->exchange(0));
    if (end != CopyPhaseEnd::Complete) out_.reportNow();
    return end;
}

bool CopyPhase::cutShort() {
    MutexLock lock(mu_);
    return unfinished_ || queue_.waiting() > 0;
}

bool CopyPhase::startCopier() {
    const int id = nextCopier_++;
    {
        MutexLock lock(mu_);
        ++running_;
    }
    Thread copier;
    if (!copier.start([this, id] {
            if (options_.giveWay) giveWayToForeground();
            copyFiles(id);
        })) {
        MutexLock lock(mu_);
        --running_;
        return false;
    }
    copiers_.emplace(id, std::move(copier));
    return true;
}

// A copying thread: takes the next file, copies it, counts it, and goes on until there is
// nothing left to take, the run halts, or there is no room for it.
void CopyPhase::copyFiles(int copier) {
    for (;;) {
        hold_->wait();  // a paused run starts no file
        const std::shared_ptr<Transfer> t = take(copier);
        if (!t) break;
        if (!copy(t)) return;  // let go: nothing of the run is ours any more
    }
    if (copier < 0) return;
    MutexLock lock(mu_);
    finished_.push_back(copier);
    changed_.notify_all();
}

std::shared_ptr<Transfer> CopyPhase::take(int copier) {
    MutexLock lock(mu_);
    const bool room = copier < 0 || roomForAnother(running_ - 1, stuck_, held_, limit_);
    std::optional<Take> next = halted() || away_ || !room ? std::nullopt : queue_.next();
    if (!next) {
        if (copier >= 0) --running_;
        return nullptr;
    }
    const CopyId id = nextCopy_++;
    if (next->secondTry) watch_->secondTry(id);
    auto t = std::make_shared<Transfer>(id, *next, files_[static_cast<std::size_t>(next->index)],
                                        copier, pump_, folders_, removedLate_);
    inFlight_.emplace(id, t);
    return t;
}

bool CopyPhase::copy(const std::shared_ptr<Transfer>& t) {
    const CopyOutcome outcome = copyFile(
        t->stop.get_token(), t->file,
        [this, t](std::int64_t n) {
            const MutexLock lock(t->mu);
            if (!t->givenUp) wrote(*t, n);
        },
        [this, t] {
            // A stop that came while the source was opened reaches the copy now, before
            // its ".part".
            const MutexLock lock(t->mu);
            if (t->givenUp) return;
            if (halted()) t->stop.request_stop();
            out_.began(t->take.index);
        },
        t->pump, t->folders.get());
    bool givenUp = false;
    {
        MutexLock lock(t->mu);
        t->finished = true;
        if (t->partOwed && outcome.partRemoved) ++*t->removedLate;
        if (t->letGo) return false;
        givenUp = t->givenUp;
    }
    if (!givenUp) ended(*t, outcome);
    MutexLock lock(mu_);
    inFlight_.erase(t->id);
    return true;
}

void CopyPhase::wrote(Transfer& t, std::int64_t n) {
    t.written += n;
    feed_.wrote(n);
    out_.addBytes(n);
    // The report may have carried the stop request; the next chunk must see it.
    if (halted()) t.stop.request_stop();
}

// A file's line says what became of it once it has ended: its name when it is complete,
// why it failed otherwise, that it was kept when it is read-only (and counts as already
// there); a file already copied, or stopped, has none.
void CopyPhase::ended(Transfer& t, const CopyOutcome& outcome) {
    const Error& err = outcome.error;
    const bool second = t.take.secondTry;
    std::int64_t written = 0;
    bool stoppedForTheFilespace = false;
    {
        MutexLock lock(t.mu);
        written = t.written;  // the copy's own thread, done writing
        stoppedForTheFilespace = t.putBack;
    }
    if (err && !halted() && (stoppedForTheFilespace || waitsForFilespace(err))) {
        putBack(t, written);
        return;
    }
    // A failure that left no ".part" behind is an ordinary failure even when the run is
    // halting; one whose ".part" went is the stop's doing.
    if (err && halted() && (outcome.partRemoved || err.is(ErrCancelled))) {
        count(t, FileEnd::Unfinished, written, outcome.partRemoved, {});
    } else if (err) {
        count(t, isStall(err) ? FileEnd::Stalled : FileEnd::Failed, written, false,
              {failLine(t.file, second, err)});
    } else if (outcome.copied) {
        count(t, FileEnd::Copied, written, false, {copiedLine(t.file, second)});
    } else if (outcome.kept) {
        count(t, FileEnd::AlreadyThere, written, false, {keptLine(t.file)});
    } else {
        count(t, FileEnd::AlreadyThere, written, false, {});
    }
}

void CopyPhase::count(const Transfer& t, FileEnd how, std::int64_t written, bool partRemoved,
                      std::vector<std::string> lines) {
    if (t.take.secondTry) {
        out_.finishRetry(t.take.index, how, t.file.Size, written, partRemoved, std::move(lines));
    } else {
        out_.finish(t.take.index, how, t.file.Size, written, partRemoved, std::move(lines));
    }
    feed_.ended();
    if (how == FileEnd::Stalled) feed_.keptWaiting();
    MutexLock lock(mu_);
    if (how == FileEnd::Unfinished) unfinished_ = true;
    if (how == FileEnd::Stalled && !t.take.secondTry && !halted()) queue_.again(t.take.index);
    if (!t.take.secondTry) queue_.firstTryEnded();
}

// ---- the run's thread ----

// Joins the copying threads that are done, gives up the copies the filespace has left
// without an answer (or all of them, when it has gone silent), passes a halt on, feeds the
// tuner and starts the copies wanted.
void CopyPhase::tend() {
    std::vector<int> finished;
    std::vector<std::shared_ptr<Transfer>> inFlight;
    {
        MutexLock lock(mu_);
        finished.swap(finished_);
        for (const auto& [id, t] : inFlight_) inFlight.push_back(t);
    }
    for (int id : finished) {
        auto it = copiers_.find(id);
        if (it == copiers_.end()) continue;
        it->second.join();
        copiers_.erase(it);
    }
    const auto now = Clock::now();
    if (!halted() && watch_->silent(now)) silentOut_ = true;
    if (halted()) {
        halt(inFlight, now);
        return;
    }
    // Paused: nothing is given up, tuned or started (the run's clock stands still anyway).
    if (hold_->held()) return;
    if (awaitFilespace(inFlight, now)) return;
    watchOver(inFlight, now);
    if (feed_.observe(watch_->runTime(now))) {
        {
            MutexLock lock(mu_);
            limit_ = feed_.limit();
        }
        out_.tell(TransfersTuned{feed_.limit()});
    }
    startWanted();
}

// Copies stalled are given up (and tried again later); copies stuck free their slot, but
// the calls left unanswered count (copy_queue.h).
void CopyPhase::watchOver(const std::vector<std::shared_ptr<Transfer>>& inFlight,
                          Clock::time_point now) {
    const std::vector<CopyId> stalled = watch_->stalled(now);
    int stuck = 0;
    for (const std::shared_ptr<Transfer>& t : inFlight) {
        if (std::find(stalled.begin(), stalled.end(), t->id) != stalled.end())
            giveUp(t, FileEnd::Stalled);
        letGoIfBlocked(t);
        if (watch_->stuck(t->id, now)) ++stuck;
    }
    const int held = watch_->heldUnanswered(now);
    MutexLock lock(mu_);
    stuck_ = stuck;
    held_ = held;
}

// A stop, or a filespace gone silent: copies in a call the run cannot cut short are let go,
// at once when the filespace is silent, after kStopGrace for a stop (a copy's last stat or
// close answers at once on a working filespace, and its file then lands, as a stop after the
// last chunk must let it); the others stop before their next chunk and remove their ".part".
void CopyPhase::halt(const std::vector<std::shared_ptr<Transfer>>& inFlight,
                     Clock::time_point now) {
    const bool silent = silentOut_.load();
    for (const std::shared_ptr<Transfer>& t : inFlight) {
        const std::optional<Clock::duration> inCall = watch_->ownCallFor(t->id, now);
        if (inCall && (silent || *inCall >= kStopGrace))
            giveUp(t, FileEnd::Unfinished, false, partOnDisk(*t));
        letGoIfBlocked(t);
        t->stop.request_stop();
    }
}

// Whether the copy's ".part" is on the (local) destination now: a copy given up in a call
// removes it when the call returns, and it counts as removed only then.
bool CopyPhase::partOnDisk(const Transfer& t) {
    std::error_code ec;
    return std::filesystem::exists(longPath(pathOf(partPathFor(t.file.Dest))), ec);
}

void CopyPhase::giveUp(const std::shared_ptr<Transfer>& t, FileEnd how, bool partRemoved,
                       bool partOwed) {
    // The call it waits in says what it stalled in: its open, its reading, its close.
    const FilespaceWatch::Call quiet =
        watch_->quietestCall(t->id, Clock::now()).value_or(FilespaceWatch::Call::Read);
    std::int64_t written = 0;
    {
        MutexLock lock(t->mu);
        if (t->givenUp || t->finished) return;
        t->givenUp = true;
        t->partOwed = partOwed;
        written = t->written;
    }
    watch_->giveUp(t->id);
    t->stop.request_stop();
    std::vector<std::string> lines;
    if (how == FileEnd::Stalled)
        lines.push_back(failLine(t->file, t->take.secondTry, stalledIn(quiet)));
    count(*t, how, written, partRemoved, std::move(lines));
}

// A copy given up whose thread waits in a call on the filespace: the thread is let go (it
// removes its ".part" when the call returns) and another may take its place.
void CopyPhase::letGoIfBlocked(const std::shared_ptr<Transfer>& t) {
    {
        MutexLock lock(t->mu);
        if (!t->givenUp || t->finished || t->letGo || !watch_->inOwnCall(t->id)) return;
        t->letGo = true;
    }
    if (auto it = copiers_.find(t->copier); it != copiers_.end()) {
        it->second.detach();
        copiers_.erase(it);
    }
    MutexLock lock(mu_);
    inFlight_.erase(t->id);
    --running_;
}

// Copying threads up to the files wanted, beside those stuck (as far as the calls they hold
// leave room); those above it leave as they finish their file.
void CopyPhase::startWanted() {
    std::int64_t more = 0;
    {
        MutexLock lock(mu_);
        const int slots = roomFor(running_, stuck_, held_, limit_);
        more = std::min<std::int64_t>(slots, queue_.waiting());
    }
    for (; more > 0; --more)
        if (!startCopier()) break;
}

bool CopyPhase::away() const {
    MutexLock lock(mu_);
    return away_;
}

// ---- the filespace gone away ----

// A failure while the run waits for the filespace is the filespace's; one whose cause reads
// like it going away makes the run look at the mount (bounded), and wait when it is gone.
bool CopyPhase::waitsForFilespace(const Error& err) {
    if (away()) return true;
    if (!saysFilespaceGone(err)) return false;
    const std::optional<bool> gone = filespaceGone(cancel_, mountRoot_, kMountLookBound);
    if (!gone || !*gone) return false;
    goneAway();
    return true;
}

// The first to see the filespace gone stops the copies in flight; each goes back to the
// queue as it ends, its ".part" removed.
void CopyPhase::goneAway() {
    std::vector<std::shared_ptr<Transfer>> inFlight;
    {
        MutexLock lock(mu_);
        if (away_) return;
        away_ = true;
        for (const auto& [id, t] : inFlight_) inFlight.push_back(t);
    }
    for (const std::shared_ptr<Transfer>& t : inFlight) {
        {
            MutexLock lock(t->mu);
            if (t->givenUp || t->finished) continue;
            t->putBack = true;
        }
        t->stop.request_stop();
    }
    // Folders held open on the mount that went are no folders of the one that comes back.
    folders_->handles().letGo();
    const Progress counts = out_.counts();
    out_.tell(FilespaceLost{counts});
    out_.logf("LucidLink disconnected after " + grouped(counts.DoneFiles) + " of " +
              counted(counts.TotalFiles, "file", "files") + "; waiting for it to come back");
}

void CopyPhase::putBack(Transfer& t, std::int64_t written) {
    out_.putBack(t.take.index, written);
    MutexLock lock(mu_);
    queue_.putBack(t.take);
}

// While the filespace is away: copies stuck in a call on it are let go (back to the queue),
// and every filespaceRecheck the mount is looked at; once it is there, the run goes on (each
// file's source is opened and its size checked anew). True while the run still waits.
bool CopyPhase::awaitFilespace(const std::vector<std::shared_ptr<Transfer>>& inFlight,
                               Clock::time_point now) {
    if (!away()) return false;
    for (const std::shared_ptr<Transfer>& t : inFlight) {
        const std::optional<Clock::duration> inCall = watch_->ownCallFor(t->id, now);
        if (!inCall || *inCall < kStopGrace) continue;
        std::int64_t written = 0;
        {
            MutexLock lock(t->mu);
            if (t->givenUp || t->finished) continue;
            t->givenUp = true;
            written = t->written;
        }
        watch_->giveUp(t->id);
        t->stop.request_stop();
        putBack(*t, written);
        letGoIfBlocked(t);
    }
    if (nextLook_ == Clock::time_point{}) nextLook_ = now + options_.filespaceRecheck;
    if (now < nextLook_) return true;
    const std::optional<bool> gone = filespaceGone(cancel_, mountRoot_, kMountLookBound);
    nextLook_ = Clock::now() + options_.filespaceRecheck;
    if (!gone || *gone || halted()) return true;
    {
        MutexLock lock(mu_);
        away_ = false;
    }
    nextLook_ = {};
    out_.tell(FilespaceBack{});
    out_.logf("LucidLink is back; copying goes on");
    return false;
}

void CopyPhase::waitForChange() {
    MutexLock lock(mu_);
    // Stop requests and the filespace's calls are looked at every kStopPoll.
    const Clock::time_point until = Clock::now() + kStopPoll;
    while (finished_.empty() && lock.waitUntil(changed_, until) == std::cv_status::no_timeout) {
    }
}

}  // namespace

CopyPhaseEnd copyPlanned(const std::stop_token& cancel, RunOutlet& out,
                         const std::vector<PlannedCopy>& files, const RunOptions& options,
                         std::shared_ptr<const RunHold> hold, const std::string& mountRoot) {
    return CopyPhase(cancel, out, files, options, std::move(hold), mountRoot).run();
}

}  // namespace pixhaul::worker
