/*
 * Turns what the copying threads report into one ordered stream of events and one set of counts.
 * Two locks divide the work: outMu_ is held from a change of the counts until its events are sent,
 * so reports leave in the order they were made, while mu_ guards the counts and is released before
 * a send that may wait. Where both are needed, outMu_ is taken first. beginCopy sizes the per-file
 * tables that finish then fills; finishRetry corrects the counts of a file that finish has already
 * counted as failed.
 */
#include "worker/copying/run_outlet.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace pixhaul::worker {

namespace {
using Lines = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;
constexpr auto kReportInterval = std::chrono::milliseconds(100);

// What a file's end tells of it.
FileStep stepOf(FileEnd how) {
    switch (how) {
        case FileEnd::Copied:
            return FileStep::Landed;
        case FileEnd::AlreadyThere:
            return FileStep::AlreadyThere;
        case FileEnd::Failed:
        case FileEnd::Stalled:
            return FileStep::Failed;
        case FileEnd::Unfinished:
            break;
    }
    return FileStep::LetGo;
}

}  // namespace

void RunOutlet::logf(std::string line) {
    MutexLock out(outMu_);
    events_.send(LogLine{std::move(line)});
}

void RunOutlet::tell(RunEvent event) {
    MutexLock out(outMu_);
    events_.send(std::move(event));
}

// Takes neither lock and does not wait for room, so a file can begin while another thread holds
// outMu_ in a waiting send.
void RunOutlet::began(std::int64_t index) { events_.tell(FileEvent{index, FileStep::Begun}); }

void RunOutlet::beginCopy(std::int64_t totalFiles, std::int64_t totalBytes) {
    MutexLock out(outMu_);
    Progress first;
    {
        MutexLock lock(mu_);
        counts_.TotalFiles = totalFiles;
        counts_.TotalBytes = totalBytes;
        heldLines_.assign(static_cast<std::size_t>(totalFiles), {});
        // ended_ marks a file whose end was told, whatever it was, and lets the lines behind it
        // move on; done_ marks just those copied or already there, and filesLeft reads it.
        ended_.assign(static_cast<std::size_t>(totalFiles), 0);
        done_.assign(static_cast<std::size_t>(totalFiles), 0);
        nextLines_ = 0;
        failed_.clear();
        lastReport_ = SteadyClock::now();
        first = snapshotLocked();
    }
    events_.send(first);
}

void RunOutlet::addBytes(std::int64_t n) {
    {
        MutexLock lock(mu_);
        inFlightBytes_ += n;
        // Most chunks can leave here with mu_ alone, so copying threads need not queue behind a
        // slow send. The lock is dropped before outMu_ is taken: asking for outMu_ while holding
        // mu_ could deadlock with finish.
        if (!reportDueLocked()) return;
    }
    MutexLock out(outMu_);
    Progress now;
    {
        MutexLock lock(mu_);
        // Another thread may have reported meanwhile.
        if (!reportDueLocked()) return;
        // Set before the send, so that threads waiting for outMu_ find the report no longer due.
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    events_.send(now);
}

void RunOutlet::finish(std::int64_t index, FileEnd how, std::int64_t size, std::int64_t written,
                       bool partRemoved, std::vector<std::string> lines) {
    MutexLock out(outMu_);
    events_.send(FileEvent{index, stepOf(how)});
    // A failure is said when it happens; names wait for their turn.
    const bool failure = how == FileEnd::Failed || how == FileEnd::Stalled;
    std::vector<FileLine> due;
    if (failure)
        for (std::string& line : lines) due.emplace_back(index, std::move(line));
    Progress now;
    bool report = true;
    {
        MutexLock lock(mu_);
        // The file's bytes leave the in-flight sum under the same lock that adds its size to
        // DoneBytes, so no snapshot counts them twice. A file of 10 bytes, all written, leaves the
        // reported total as it was; one that failed after 6 lowers it by 6.
        inFlightBytes_ -= written;
        switch (how) {
            case FileEnd::Copied:
                ++counts_.Copied;
                counts_.DoneBytes += size;
                markDoneLocked(index);
                break;
            case FileEnd::AlreadyThere:
                ++counts_.AlreadyThere;
                counts_.DoneBytes += size;
                markDoneLocked(index);
                break;
            case FileEnd::Failed:
            case FileEnd::Stalled:
                ++counts_.Failed;  // its partial bytes are taken back
                failed_.push_back(index);
                break;
            case FileEnd::Unfinished:
                if (partRemoved) ++counts_.Removed;
                // A stopped file gets no report of its own: the run's last report follows.
                report = false;
                break;
        }
        if (report) {
            ++counts_.DoneFiles;
            lastReport_ = SteadyClock::now();
            now = snapshotLocked();
        }
        // A failed file passes no lines here, as its own are already in `due`, but it must still
        // be marked as ended, or the names of the files after it would be held back. The result
        // may also hold lines of later files that ended earlier.
        std::vector<FileLine> named =
            takeDueLinesLocked(index, failure ? Lines{} : std::move(lines));
        due.insert(due.end(), std::make_move_iterator(named.begin()),
                   std::make_move_iterator(named.end()));
    }
    sendFileLines(std::move(due));
    if (report) events_.send(now);
}

// For a file that finish has counted as failed. DoneFiles stays, since that end was counted: with
// 10 files done and 2 failed, a retry that lands gives Failed 1 and one more Copied, still 10
// done. A retry that fails again changes neither Failed nor failed_.
void RunOutlet::finishRetry(std::int64_t index, FileEnd how, std::int64_t size,
                            std::int64_t written, bool partRemoved,
                            std::vector<std::string> lines) {
    MutexLock out(outMu_);
    events_.send(FileEvent{index, stepOf(how)});
    Progress now;
    {
        MutexLock lock(mu_);
        inFlightBytes_ -= written;
        if (how == FileEnd::Copied || how == FileEnd::AlreadyThere) {
            --counts_.Failed;
            std::erase(failed_, index);
            ++(how == FileEnd::Copied ? counts_.Copied : counts_.AlreadyThere);
            counts_.DoneBytes += size;
            markDoneLocked(index);
        }
        if (how == FileEnd::Unfinished && partRemoved) ++counts_.Removed;
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    std::vector<FileLine> said;
    // Sent at once: the file's turn in plan order was settled by its first end.
    for (std::string& line : lines) said.emplace_back(index, std::move(line));
    sendFileLines(std::move(said));
    events_.send(now);
}

// Takes back the bytes in flight but counts no end and leaves ended_ unset, so the file can begin
// again and finish as if for the first time. Until then the names of files after it in the plan
// stay held.
void RunOutlet::putBack(std::int64_t index, std::int64_t written) {
    MutexLock out(outMu_);
    events_.send(FileEvent{index, FileStep::LetGo});
    Progress now;
    {
        MutexLock lock(mu_);
        inFlightBytes_ -= written;
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    events_.send(now);
}

void RunOutlet::sendFileLines(std::vector<FileLine> lines) {
    for (auto& [index, line] : lines) events_.send(LogLine{std::move(line), index});
}

void RunOutlet::reportNow() {
    MutexLock out(outMu_);
    Progress now;
    {
        MutexLock lock(mu_);
        lastReport_ = SteadyClock::now();
        now = snapshotLocked();
    }
    events_.send(now);
}

// Sends nothing itself; the new number shows in the next snapshot.
void RunOutlet::removedLater(std::int64_t parts) {
    MutexLock lock(mu_);
    counts_.Removed += parts;
}

// Releases held lines in plan order. If files end in the order 2, 0, 1, the end of 2 releases
// nothing, the end of 0 releases its own lines and stops at 1, and the end of 1 releases those of
// 1 and 2, leaving nextLines_ at 3.
std::vector<RunOutlet::FileLine> RunOutlet::takeDueLinesLocked(std::int64_t index,
                                                               std::vector<std::string> lines) {
    std::vector<FileLine> due;
    const auto files = static_cast<std::int64_t>(ended_.size());
    // Before beginCopy the tables are empty, so every index ends here.
    if (index < 0 || index >= files) return due;
    const auto at = static_cast<std::size_t>(index);
    heldLines_[at] = std::move(lines);
    ended_[at] = 1;
    for (; nextLines_ < files && ended_[static_cast<std::size_t>(nextLines_)]; ++nextLines_) {
        std::vector<std::string>& held = heldLines_[static_cast<std::size_t>(nextLines_)];
        for (std::string& line : held) due.emplace_back(nextLines_, std::move(line));
        held = {};
    }
    return due;
}

Progress RunOutlet::counts() const {
    MutexLock lock(mu_);
    return snapshotLocked();
}

std::vector<std::int64_t> RunOutlet::failedFiles() const {
    std::vector<std::int64_t> files;
    {
        MutexLock lock(mu_);
        files = failed_;
    }
    // Failures were appended as they happened; sorting the copy gives plan order without holding
    // the lock.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::int64_t> RunOutlet::filesLeft() const {
    std::vector<std::int64_t> files;
    MutexLock lock(mu_);
    // Walking by index gives plan order, and takes in failed, unfinished and untried files alike,
    // since none of them set done_.
    for (std::size_t i = 0; i < done_.size(); ++i)
        if (!done_[i]) files.push_back(static_cast<std::int64_t>(i));
    return files;
}

void RunOutlet::markDoneLocked(std::int64_t index) {
    if (index >= 0 && index < static_cast<std::int64_t>(done_.size()))
        done_[static_cast<std::size_t>(index)] = 1;
}

Progress RunOutlet::snapshotLocked() const {
    // counts_ holds the bytes of finished files; those in flight are added to the copy alone, so a
    // later failure has nothing to undo in counts_.
    Progress now = counts_;
    now.DoneBytes += inFlightBytes_;
    return now;
}

bool RunOutlet::reportDueLocked() const {
    return SteadyClock::now() - lastReport_ >= kReportInterval;
}

}  // namespace pixhaul::worker
