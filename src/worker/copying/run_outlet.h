#pragma once
// The counts of a run's copy phase and its one way out, the run's events (run_events.h),
// shared by the threads that copy files at once. Every line, report and file event leaves
// under one lock, in the order its counts were taken, so the finished-file count of
// successive reports never goes back. Reports while bytes flow come at most once per 100 ms;
// the report at the start and the one after each finished file always go out. A file's name
// line, once it is complete, leaves in plan order: it is held back until every earlier file
// has ended, never the copy itself. Why a file failed is said at once, and counted at once.
// Each line about one file carries that file's plan index.
//
// Thread-safety: every member may be called from any thread. Events are sent with `outMu_`
// held and may wait (a reader that has not yet taken the events before); that holds back
// the other copying threads, as a slow reader is meant to. `began` never waits.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/mutex.h"
#include "worker/copying/run.h"
#include "worker/copying/run_events.h"

namespace pixhaul::worker {

// How a file's copy ended, as the run counts it.
enum class FileEnd {
    Copied,
    AlreadyThere,
    Failed,
    Stalled,     // failed because the filespace stopped answering
    Unfinished,  // stopped before it was complete; its ".part", if any, is gone
};

class RunOutlet {
  public:
    explicit RunOutlet(RunEvents& events) : events_(events) {}
    RunOutlet(const RunOutlet&) = delete;
    RunOutlet& operator=(const RunOutlet&) = delete;

    // A line about no one file.
    void logf(std::string line);
    // Any other event, in its turn among the lines and reports.
    void tell(RunEvent event);
    // File `index` began: its source is open. Never waits (its copy may hold a lock).
    void began(std::int64_t index);

    // The copy phase begins: its totals, and the first report.
    void beginCopy(std::int64_t totalFiles, std::int64_t totalBytes);
    // Bytes written of a file in flight.
    void addBytes(std::int64_t n);
    // File `index` ended: its FileEvent goes out first. `size` counts as done when it was
    // copied or already there; `written` (its bytes counted in flight so far) leaves the
    // in-flight bytes. `lines`, if any, go out before the report that follows every finished
    // file: at once for a failure, in plan order otherwise.
    void finish(std::int64_t index, FileEnd how, std::int64_t size, std::int64_t written,
                bool partRemoved, std::vector<std::string> lines);
    // A second try of the file at `index`, already counted as failed, ended: copied or
    // already there, it counts so instead (and is no longer among the failed files); failed
    // again or stopped, it stays failed. `lines` go out at once.
    void finishRetry(std::int64_t index, FileEnd how, std::int64_t size, std::int64_t written,
                     bool partRemoved, std::vector<std::string> lines);
    // File `index` went back to the queue unfinished (its ".part" gone): nothing is counted
    // of it, its `written` bytes leave the count, and it ends later as it is tried again.
    void putBack(std::int64_t index, std::int64_t written);
    // A report now, whatever the interval: after a stop it counts only the files kept.
    void reportNow();
    // ".part" files of unfinished copies that their threads, let go, have removed since
    // those copies were counted.
    void removedLater(std::int64_t parts);

    // The counts now, bytes in flight included.
    Progress counts() const;
    // The plan indexes of the files that failed (stalled ones too), ascending.
    std::vector<std::int64_t> failedFiles() const;
    // The plan indexes of the files neither copied nor already there (failed, stopped, or
    // never tried), ascending.
    std::vector<std::int64_t> filesLeft() const;

  private:
    Progress snapshotLocked() const REQUIRES(mu_);
    // A line about one file of the plan, by its index.
    using FileLine = std::pair<std::int64_t, std::string>;
    // Holds file `index`'s lines and takes those whose turn has come, in plan order.
    std::vector<FileLine> takeDueLinesLocked(std::int64_t index, std::vector<std::string> lines)
        REQUIRES(mu_);
    // Sends each line with its file's index.
    void sendFileLines(std::vector<FileLine> lines) REQUIRES(outMu_);
    bool reportDueLocked() const REQUIRES(mu_);
    void markDoneLocked(std::int64_t index) REQUIRES(mu_);

    RunEvents& events_;

    // Held while an event is handed over.
    Mutex outMu_ ACQUIRED_BEFORE(mu_);

    mutable Mutex mu_;
    Progress counts_ GUARDED_BY(mu_);                 // DoneBytes: of finished files only
    std::int64_t inFlightBytes_ GUARDED_BY(mu_) = 0;  // written so far of files in flight
    std::chrono::steady_clock::time_point lastReport_ GUARDED_BY(mu_);

    // Per file in plan order: its lines, once it has ended.
    std::vector<std::vector<std::string>> heldLines_ GUARDED_BY(mu_);
    std::vector<char> ended_ GUARDED_BY(mu_);
    // Per file in plan order: copied or already there.
    std::vector<char> done_ GUARDED_BY(mu_);
    // The first file whose lines have not gone out.
    std::int64_t nextLines_ GUARDED_BY(mu_) = 0;
    // Plan indexes, in the order they failed.
    std::vector<std::int64_t> failed_ GUARDED_BY(mu_);
};

}  // namespace pixhaul::worker
