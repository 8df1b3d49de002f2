#pragma once
// The copy phase of a run: the planned files copied by several threads at once, in plan
// order, each through copyFile and its chunk pump. Three parts decide: the scheduler's rules
// (copy_queue.h: which file next, and room beside copies stuck in one call), the give-up
// rule (filespace_watch.h: every call on the filespace is watched, and a copy stalls only
// when the filespace, not the run's own queue, leaves it unanswered for the stall bound),
// and the tuning feed (tuning_feed.h: how many files in flight). Every file's chunks read
// ahead draw on one ChunkBudget for the run, so memory stays bounded however many files are
// in flight.
//
// A file makes its ".part" only once its source is open. Its name line waits for its turn
// (see run_outlet.h); why it failed is said at once. A file that stalls is given up at once,
// whatever call it waits in (open, read, the stat after its last byte, the close), and its
// line says which (opened, read, closed): its thread, when blocked in the call, is let go and
// removes its ".part" when the call returns. Files that stalled are tried once more after
// the others; a stop then, while a second try waits or before one starts, ends the phase
// Stopped as a stop during the first tries does. A stop request starts no new
// file; each file in flight stops before its next chunk and removes its ".part", and one
// blocked in a call is let go (within kStopPoll of the request): its ".part", removed when
// the call returns, counts as removed only if that is before the phase ends. When the
// filespace as a whole answers nothing for the stall bound, the phase ends early the same
// way. A phase that ends early makes a last report that counts only the bytes of the files kept.
// While the run's hold holds (run_hold.h) no file starts, every copy waits before its next chunk
// and its next call on the filespace (its ".part" kept), and nothing is given up, tuned or
// started; a stop ends the hold and goes as above.
//
// A copy that fails as if the filespace had gone away (filespace_gone.h) has the mount looked
// at; when it is gone, the phase waits for it instead of failing files: the copies in flight
// stop (those stuck in a call are let go) and go back to the queue uncounted, their ".part"
// removed, no file starts, and every RunOptions::filespaceRecheck the mount is looked at
// again; once it is back the files go on from where they were. It waits until the filespace
// is back or a stop comes (which ends the phase Stopped, as any stop).
//
// Thread-safety: copyPlanned runs on the run's task and returns once every file it started
// has ended or been let go; threads let go touch nothing of the run afterwards.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/copying/run.h"
#include "worker/copying/run_outlet.h"

namespace pixhaul::worker {

enum class CopyPhaseEnd {
    Complete,  // every file copied, already there or failed
    Stopped,   // a stop request left files unfinished
    Stalled,   // the filespace as a whole answered nothing for the stall bound
};

class RunHold;

// `out` has begun the copy phase for `files`; `hold` is the run's (not null); `mountRoot` is
// the filespace's, looked at when a copy fails as if it had gone away.
CopyPhaseEnd copyPlanned(const std::stop_token& cancel, RunOutlet& out,
                         const std::vector<PlannedCopy>& files, const RunOptions& options,
                         std::shared_ptr<const RunHold> hold, const std::string& mountRoot);

}  // namespace pixhaul::worker
