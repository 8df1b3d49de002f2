#pragma once
// The counts of a run's copy phase and its two ways out, log lines and progress reports,
// shared by the threads that copy files at once. Every line and report leaves under one
// lock, in the order its counts were taken, so a reader never sees a torn line, and the
// finished-file count of successive reports never goes back. Reports while bytes flow come
// at most once per 100 ms; the report at the start and the one after each finished file
// always go out. A file's name line, once it is complete, leaves in plan order: it is held
// back until every earlier file has ended, never the copy itself. Why a file failed is said
// at once, and counted at once.
//
// Thread-safety: every member may be called from any thread. The log channel and the
// progress callback are called with `outMu_` held and may block (a full log, a window that
// has not yet taken the last report); that holds back the other copying threads, as a
// slow reader is meant to.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/channel.h"
#include "worker/copying/run.h"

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
    // `fileLine` (may be empty) hears of each line about one file before it is sent
    // (RunOptions::fileLine).
    RunOutlet(Channel<std::string>* log, const ProgressFn& progress,
              std::function<void(std::int64_t index, const std::string& line)> fileLine = {});
    // The log is closed exactly once, on whatever way the run ends.
    ~RunOutlet();
    RunOutlet(const RunOutlet&) = delete;
    RunOutlet& operator=(const RunOutlet&) = delete;

    void logf(std::string line);

    // The copy phase begins: its totals, and the first report.
    void beginCopy(std::int64_t totalFiles, std::int64_t totalBytes);
    // Bytes written of a file in flight.
    void addBytes(std::int64_t n);
    // File `index` ended. `size` counts as done when it was copied or already there;
    // `written` (its bytes counted in flight so far) leaves the in-flight bytes. `lines`, if
    // any, go out before the report that follows every finished file: at once for a
    // failure, in plan order otherwise.
    void finish(std::int64_t index, FileEnd how, std::int64_t size, std::int64_t written,
                bool partRemoved, std::vector<std::string> lines);
    // A second try of the file at `index`, already counted as failed, ended: copied or
    // already there, it counts so instead (and is no longer among the failed files); failed
    // again or stopped, it stays failed. `lines` go out at once.
    void finishRetry(std::int64_t index, FileEnd how, std::int64_t size, std::int64_t written,
                     bool partRemoved, std::vector<std::string> lines);
    // A report now, whatever the interval: after a stop it counts only the files kept.
    void reportNow();

    // The counts now, bytes in flight included.
    Progress counts() const;
    // The plan indexes of the files that failed (stalled ones too), ascending.
    std::vector<std::int64_t> failedFiles() const;

  private:
    // Caller holds mu_.
    Progress snapshotLocked() const;
    // A line about one file of the plan, by its index.
    using FileLine = std::pair<std::int64_t, std::string>;
    // Holds file `index`'s lines and takes those whose turn has come, in plan order.
    std::vector<FileLine> takeDueLinesLocked(std::int64_t index, std::vector<std::string> lines);
    // Sends each line, telling `fileLine_` first. Caller holds outMu_.
    void sendFileLines(std::vector<FileLine> lines);
    bool reportDueLocked() const;

    Channel<std::string>* const log_;
    const ProgressFn& progress_;
    const std::function<void(std::int64_t index, const std::string& line)> fileLine_;

    std::mutex outMu_;  // held while a line or report is handed over

    mutable std::mutex mu_;
    // guarded by mu_
    Progress counts_;                 // DoneBytes: of finished files only
    std::int64_t inFlightBytes_ = 0;  // written so far of files in flight
    std::chrono::steady_clock::time_point lastReport_;

    // Per file in plan order: its lines, once it has ended.
    std::vector<std::vector<std::string>> heldLines_;
    std::vector<char> ended_;
    std::int64_t nextLines_ = 0;        // the first file whose lines have not gone out
    std::vector<std::int64_t> failed_;  // plan indexes, in the order they failed
};

}  // namespace pixhaul::worker
