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
#include "worker/copying/run_outlet.h"

namespace pixhaul::worker {

class DestinationClaim {
  public:
    DestinationClaim() = default;
    ~DestinationClaim() { release(); }
    DestinationClaim(const DestinationClaim&) = delete;
    DestinationClaim& operator=(const DestinationClaim&) = delete;

    // No error: the folder is this run's. ErrDestinationBusy when another run holds it, and
    // ErrDestinationUnusable when it cannot be made, locked or written; either way the run's
    // last line says so and nothing in the folder was changed.
    Error claim(RunOutlet& out, const std::string& destBase);
    void release();

  private:
    DestinationLock lock_;
    std::string made_;  // the folder, when this claim made it
};

// Why `dir` cannot take new entries, as the end of a sentence; empty when it can. A folder
// made and removed at once shows that for the folder's permissions and ACLs alike; it has a
// name of its own, and only what the check made is removed: whatever else is in `dir`, under
// any name, is left as it is.
std::string writeProblem(const std::string& dir);

}  // namespace pixhaul::worker
