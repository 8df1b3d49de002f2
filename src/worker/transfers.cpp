#include "transfers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "chunk_pump.h"
#include "copy_file.h"
#include "paths.h"

namespace pixhaul::worker {

namespace {

using Clock = std::chrono::steady_clock;

// How often the run looks at its stop token and at files still opening their source. It
// looks rather than being woken by a std::stop_callback, whose destructor can hang with
// GCC 12's library under MinGW (see chunk_pump.cpp).
constexpr auto kPoll = std::chrono::milliseconds(20);

std::string fileName(const std::string& path) { return textOf(pathOf(path).filename()); }

enum class Phase {
    Opening,  // before its ".part" exists; the run may give it up
    Started,  // its ".part" exists; it ends on its own (the pump bounds its reads)
    Ended,
};

// One file's copy, shared by the run and the thread that copies it.
struct Transfer {
    Transfer(std::int64_t i, PlannedCopy f) : index(i), file(std::move(f)) {}
    const std::int64_t index;
    const PlannedCopy file;  // its own copy: a given-up thread may outlive the plan
    const Clock::time_point dispatched = Clock::now();
    std::stop_source stop;  // this copy alone: given up, or the run halted once it started
    std::int64_t written = 0;  // bytes written so far; the copying thread's own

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
    }

    CopyPhaseEnd run();

  private:
    struct Slot {
        std::shared_ptr<Transfer> transfer;
        std::thread thread;
    };

    bool halted() const { return cancel_.stop_requested() || stalledOut_.load(); }
    void dispatch(std::int64_t index);
    void copy(const std::shared_ptr<Transfer>& t);
    void tend();
    void waitForChange();
    // Gives up a transfer still opening its source; false when it has moved on.
    bool giveUp(Slot& slot, FileEnd how);
    void stopIfStarted(Transfer& t);

    // ---- called by the copying threads, only while their transfer is not given up ----
    void started(Transfer& t);
    void wrote(Transfer& t, std::int64_t n);
    void ended(Transfer& t, bool wasStarted, const CopyOutcome& outcome);
    void count(Transfer& t, FileEnd how, bool partRemoved, const std::string& line);

    const std::stop_token cancel_;
    RunOutlet& out_;
    const std::vector<PlannedCopy>& files_;
    const RunOptions options_;
    PumpSettings pump_;
    std::atomic<bool> stalledOut_{false};

    std::map<std::int64_t, Slot> inFlight_;  // the run's thread only

    std::mutex mu_;
    std::condition_variable changed_;
    std::vector<std::int64_t> ended_;  // guarded by mu_: files whose thread is done with the run
};

CopyPhaseEnd CopyPhase::run() {
    const auto total = static_cast<std::int64_t>(files_.size());
    const auto most = static_cast<std::size_t>(std::max(options_.transfers, 1));
    std::int64_t next = 0;
    for (;;) {
        tend();
        if (halted() || next == total) break;
        if (inFlight_.size() < most) {
            dispatch(next++);
            continue;
        }
        waitForChange();
    }
    while (!inFlight_.empty()) {
        waitForChange();
        tend();
    }
    if (stalledOut_) return CopyPhaseEnd::Stalled;
    if (cancel_.stop_requested() && out_.tally().finished < total) return CopyPhaseEnd::Stopped;
    return CopyPhaseEnd::Complete;
}

void CopyPhase::dispatch(std::int64_t index) {
    auto t = std::make_shared<Transfer>(index, files_[static_cast<std::size_t>(index)]);
    Slot slot{t, {}};
    try {
        slot.thread = std::thread([this, t] { copy(t); });
    } catch (const std::system_error& e) {
        // No thread for it: the file fails like any other, and later files may still find one.
        count(*t, FileEnd::Failed, false,
              "Could not copy " + fileName(t->file.Dest) + ": " + e.what());
        out_.passTurn(index);
        return;
    }
    inFlight_.emplace(index, std::move(slot));
}

// The copying thread. It reaches the run only through its transfer while not given up;
// once its transfer is started or ended the run can no longer give it up, and waits for it.
void CopyPhase::copy(const std::shared_ptr<Transfer>& t) {
    bool wasStarted = false;
    const CopyOutcome outcome = copyFile(
        t->stop.get_token(), t->file,
        [&](std::int64_t n) { wrote(*t, n); },
        [&] {
            {
                std::lock_guard lock(t->mu);
                if (t->givenUp) return;  // its stop is set: the pump ends before a byte
                t->phase = Phase::Started;
            }
            wasStarted = true;
            started(*t);
        },
        pump_);
    {
        std::lock_guard lock(t->mu);
        if (t->givenUp) return;
        t->phase = Phase::Ended;
    }
    ended(*t, wasStarted, outcome);
}

void CopyPhase::started(Transfer& t) {
    // A stop that came while the source was opened reaches the copy now.
    if (halted()) t.stop.request_stop();
    out_.announce(t.index, fileName(t.file.Dest));
}

void CopyPhase::wrote(Transfer& t, std::int64_t n) {
    t.written += n;
    out_.addBytes(n);
    // The report may have carried the stop request; the next chunk must see it.
    if (halted()) t.stop.request_stop();
}

void CopyPhase::ended(Transfer& t, bool wasStarted, const CopyOutcome& outcome) {
    const Error& err = outcome.error;
    // A failure that left no ".part" behind is an ordinary failure even when the run is
    // halting; one whose ".part" went is the stop's doing.
    if (err && halted() && (outcome.partRemoved || err.is(ErrCancelled))) {
        count(t, FileEnd::Unfinished, outcome.partRemoved, {});
    } else if (err) {
        const FileEnd how = err.is(ErrStalled) ? FileEnd::Stalled : FileEnd::Failed;
        count(t, how, false, "Could not copy " + fileName(t.file.Dest) + ": " + failReason(err));
    } else {
        count(t, outcome.copied ? FileEnd::Copied : FileEnd::AlreadyThere, false, {});
    }
    // After its own line, so that a failure before the first byte still reads in plan order.
    if (!wasStarted) out_.passTurn(t.index);
    std::lock_guard lock(mu_);
    ended_.push_back(t.index);
    changed_.notify_all();
}

void CopyPhase::count(Transfer& t, FileEnd how, bool partRemoved, const std::string& line) {
    out_.finish(how, t.file.Size, t.written, partRemoved, line);
    if (how == FileEnd::Stalled && out_.tally().stallsInRow >= kStallsToEnd) stalledOut_ = true;
}

// The run's thread: collects ended copies, passes a halt on to the copies in flight, and
// gives up copies that have waited for their source longer than the stall bound.
void CopyPhase::tend() {
    std::vector<std::int64_t> ended;
    {
        std::lock_guard lock(mu_);
        ended.swap(ended_);
    }
    for (std::int64_t index : ended) {
        auto it = inFlight_.find(index);
        if (it == inFlight_.end()) continue;
        it->second.thread.join();
        inFlight_.erase(it);
    }
    const bool halting = halted();
    const auto now = Clock::now();
    const bool bounded = options_.stallBound.count() > 0;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        Slot& slot = it->second;
        bool gone = false;
        if (stalledOut_) {
            // The filespace is not answering: a copy still opening its source is not waited for.
            gone = giveUp(slot, FileEnd::Unfinished);
        } else if (bounded && now - slot.transfer->dispatched >= options_.stallBound) {
            gone = giveUp(slot, halting ? FileEnd::Unfinished : FileEnd::Stalled);
        }
        if (!gone && halting) stopIfStarted(*slot.transfer);
        it = gone ? inFlight_.erase(it) : std::next(it);
    }
}

// A copy still opening its source learns of the halt once it starts (see started): until
// then it may still turn out to fail on its own, and count as failed.
void CopyPhase::stopIfStarted(Transfer& t) {
    std::lock_guard lock(t.mu);
    if (t.phase == Phase::Started) t.stop.request_stop();
}

bool CopyPhase::giveUp(Slot& slot, FileEnd how) {
    Transfer& t = *slot.transfer;
    {
        std::lock_guard lock(t.mu);
        if (t.phase != Phase::Opening) return false;
        t.givenUp = true;
        t.stop.request_stop();
    }
    // Blocked in the filespace: it ends when the filespace answers, or with the process.
    slot.thread.detach();
    count(t, how, false,
          how == FileEnd::Stalled
              ? "Could not copy " + fileName(t.file.Dest) + ": " + failReason(ErrStalled)
              : std::string());
    out_.passTurn(t.index);
    return true;
}

void CopyPhase::waitForChange() {
    std::unique_lock lock(mu_);
    changed_.wait_for(lock, kPoll, [&] { return !ended_.empty(); });
}

}  // namespace

CopyPhaseEnd copyPlanned(const std::stop_token& cancel, RunOutlet& out,
                         const std::vector<PlannedCopy>& files, const RunOptions& options) {
    return CopyPhase(cancel, out, files, options).run();
}

}  // namespace pixhaul::worker
