/*
 * Brings the log lines and progress reports of several copying threads into one stream and keeps
 * the run's counts. beginCopy sizes the turn table and sends the first report; after that threads
 * add bytes, announce names in index order and finish their files. Three locks divide the work:
 * `turnMu_` guards the turns, `outMu_` lets one thread at a time send output, and `mu_` guards the
 * counters. Where both are needed, `outMu_` is taken before `mu_`, and `mu_` is released before
 * anything is sent.
 */
#include "run_outlet.h"

#include <chrono>
#include <utility>

namespace pixhaul::worker {

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr auto kReportInterval = std::chrono::milliseconds(100);
}  // namespace

RunOutlet::RunOutlet(Channel<std::string>* log, const ProgressFn& progress)
    : log_(log), progress_(progress) {}

RunOutlet::~RunOutlet() {
    if (log_) log_->close();
}

void RunOutlet::logf(std::string line) {
    if (!log_) return;
    std::lock_guard out(outMu_);
    log_->send(std::move(line));
}

// Must run before the first announce or passTurn: until the table has its size, passTurn ignores
// every index.
void RunOutlet::beginCopy(std::int64_t totalFiles, std::int64_t totalBytes) {
    {
        std::lock_guard turn(turnMu_);
        turnTaken_.assign(static_cast<std::size_t>(totalFiles), 0);
        nextTurn_ = 0;
    }
    std::lock_guard out(outMu_);
    Progress first;
    {
        std::lock_guard lock(mu_);
        totalFiles_ = totalFiles;
        totalBytes_ = totalBytes;
        lastReport_ = SteadyClock::now();
        first = snapshotLocked();
    }
    if (progress_) progress_(first);
}

// Checks twice whether a report is due, so that most chunks never wait for `outMu_`. A report left
// out loses nothing, as the next snapshot carries the bytes.
void RunOutlet::addBytes(std::int64_t n) {
    {
        std::lock_guard lock(mu_);
        inFlightBytes_ += n;
        if (!progress_ || !reportDueLocked()) return;
    }
    std::lock_guard out(outMu_);
    Progress now;
    {
        std::lock_guard lock(mu_);
        // Another thread may have reported meanwhile.
        if (!reportDueLocked()) return;
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    progress_(now);
}

// Blocks until all lower indexes have passed their turn, with no time limit, so a file that ends
// without being announced must call passTurn itself. The turn is passed only after the line is
// sent, which keeps the next name from overtaking it.
void RunOutlet::announce(std::int64_t index, const std::string& name) {
    {
        std::unique_lock turn(turnMu_);
        turnWake_.wait(turn, [&] { return nextTurn_ >= index; });
    }
    logf(name);
    passTurn(index);
}

void RunOutlet::passTurn(std::int64_t index) {
    std::lock_guard turn(turnMu_);
    if (index < 0 || index >= static_cast<std::int64_t>(turnTaken_.size())) return;
    turnTaken_[static_cast<std::size_t>(index)] = 1;
    // Turns may be passed out of order: with 1 and 2 taken, `nextTurn_` stays at 0 until 0 is
    // passed, then jumps to 3.
    while (nextTurn_ < static_cast<std::int64_t>(turnTaken_.size()) &&
           turnTaken_[static_cast<std::size_t>(nextTurn_)])
        ++nextTurn_;
    turnWake_.notify_all();
}

// `written` must equal what this file gave to addBytes, because it is subtracted from the bytes in
// flight. A copied file then counts with its full size; one of 100 bytes that failed after 60
// takes those 60 back out.
void RunOutlet::finish(FileEnd how, std::int64_t size, std::int64_t written, bool partRemoved,
                       const std::string& line) {
    std::lock_guard out(outMu_);
    Progress now;
    {
        std::lock_guard lock(mu_);
        inFlightBytes_ -= written;
        switch (how) {
            case FileEnd::Copied:
                ++tally_.copied;
                doneBytes_ += size;
                break;
            case FileEnd::AlreadyThere:
                ++tally_.skipped;
                doneBytes_ += size;
                break;
            case FileEnd::Failed:
            case FileEnd::Stalled:
                ++tally_.failed;  // its partial bytes are taken back
                break;
            case FileEnd::Unfinished:
                if (partRemoved) ++tally_.removed;
                // A stopped file gets no report of its own: the run's last line follows.
                return;
        }
        ++tally_.finished;
        // Counts only stalls that follow one another; any other finished file sets it back to 0,
        // while an unfinished one returned above and leaves it alone.
        tally_.stallsInRow = how == FileEnd::Stalled ? tally_.stallsInRow + 1 : 0;
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    // Sent directly, as logf would lock `outMu_` a second time. The line goes out before the
    // report that counts its file.
    if (log_ && !line.empty()) log_->send(line);
    if (progress_) progress_(now);
}

RunTally RunOutlet::tally() const {
    std::lock_guard lock(mu_);
    return tally_;
}

// The caller holds `mu_`, so that the counts and bytes in one report belong together.
Progress RunOutlet::snapshotLocked() const {
    return Progress{tally_.finished, totalFiles_, tally_.failed, doneBytes_ + inFlightBytes_,
                    totalBytes_};
}

bool RunOutlet::reportDueLocked() const {
    return SteadyClock::now() - lastReport_ >= kReportInterval;
}

}  // namespace pixhaul::worker
