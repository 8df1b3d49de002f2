#pragma once
// The destination base folder made ready for one run before it plans: made when it is
// missing, locked for this run alone (see destination_lock.h) and shown to take new entries.
// Whatever the run does in the folder (its name records read and saved, its ".part" files
// made, found in the way or removed) it does under that lock, and a ".part" found there can
// only be a dead run's. Released when the run ends: the lock file goes, and so does the folder
// when this claim made it and the run left it empty.
//
// Thread-safety: one object per run, used on the run's own task.

#include <string>

#include "worker/base/error.h"
#include "worker/copying/destination_lock.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {

// Why a run cannot have the destination folder; no error when it can.
struct DestinationRefusal {
    Error error;  // none, ErrDestinationBusy or ErrDestinationUnusable
    DestinationFault fault = DestinationFault::None;  // for ErrDestinationUnusable
    std::string cause;  // the system's words for CannotCreate and CannotWrite
};

class DestinationClaim {
  public:
    DestinationClaim() = default;
    ~DestinationClaim() { release(); }
    DestinationClaim(const DestinationClaim&) = delete;
    DestinationClaim& operator=(const DestinationClaim&) = delete;

    // No error: the folder is this run's. ErrDestinationBusy when another run holds it, and
    // ErrDestinationUnusable when it cannot be made, locked or written (the window words
    // why); either way nothing in the folder was changed.
    DestinationRefusal claim(const std::string& destBase);
    void release();
    // The folder is held by a lock file of the program's own (see DestinationLock::ownFile).
    bool ownLockFile() const { return lock_.ownFile(); }

  private:
    DestinationRefusal claimOnce(const std::string& destBase);

    DestinationLock lock_;
    std::string made_;  // the folder, when this claim made it
};

// The system's words for why `dir` cannot take new entries; empty when it can. A folder
// made and removed at once shows that for the folder's permissions and ACLs alike; it has a
// name of its own, and only what the check made is removed: whatever else is in `dir`, under
// any name, is left as it is.
std::string writeProblem(const std::string& dir);

}  // namespace pixhaul::worker
