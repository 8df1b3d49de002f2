#pragma once
// The copy phase of a run: the planned files copied by several threads at once, started in
// plan order, each through copyFile and its chunk pump. The number of threads is the pinned
// `transfers`, or, by default, what a TransferTuner makes of the bytes written, the files
// ended and the files kept waiting (see transfer_tuner.h): threads above it leave as they
// finish a file, and new ones start when it grows. Every file's chunks read ahead draw on
// one ChunkBudget for the run, so memory stays bounded however many files are in flight.
//
// A file makes its ".part" only once its source is open, and its copy never waits for the
// log: its lines are held back until their turn (see run_outlet.h). A stop request starts
// no new file; each file in flight stops before its next chunk and removes its ".part", and
// a file still opening its source is given up at once (within kStopPoll of the request, or a
// little more, whatever a file waits for). A file whose source does not answer for the
// stall bound fails as stalled: its reads are left behind by the pump, and a thread still
// hung opening the source is given up (its thread later ends without making a ".part").
// When kStallsToEnd files in a row stall, the phase ends early: no new file starts and the
// files in flight stop. A phase that ends early makes a last report that counts only the
// bytes of the files kept.
//
// Thread-safety: copyPlanned runs on the run's task and returns once every file it started
// has ended or been given up; given-up threads touch nothing of the run afterwards.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/copying/run.h"
#include "worker/copying/run_outlet.h"

namespace pixhaul::worker {

// Files in a row that stall before the run gives up on the filespace.
inline constexpr std::int64_t kStallsToEnd = 3;

enum class CopyPhaseEnd {
    Complete,  // every file copied, already there or failed
    Stopped,   // a stop request left files unfinished
    Stalled,   // kStallsToEnd files in a row stalled
};

// `out` has begun the copy phase for `files`.
CopyPhaseEnd copyPlanned(const std::stop_token& cancel, RunOutlet& out,
                         const std::vector<PlannedCopy>& files, const RunOptions& options);

}  // namespace pixhaul::worker
