#pragma once
// One copy job end to end: plan, report, copy the planned files through ".part" files
// (several at once), honour a stop request between files and chunks, hold while paused,
// bound stalls of the filespace, and count the outcome. What a run is given (RunOptions) and
// how it ends (RunResult); run_job.h starts one and follows it, run_events.h holds what it
// tells on the way, its only way out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/error.h"
#include "worker/base/stall_bound.h"

namespace pixhaul::worker {

class ChunkBudget;  // copying/chunk_budget.h: the engine's own, which the window never sees
class SharedWalk;   // planning/shared_walk.h

// Files copied at once: on a network filespace each open and read waits for the network,
// and copies in flight together overlap their waits; on a local disk more copies only cost
// CPU. So a run starts with kTransfers in flight (more for files mostly larger than two
// chunks, which each hold one request at first: transfers.cpp) and lets the measured bytes per
// second move the number between 1 and kMostTransfers (see transfer_tuner.h; the figures are in
// bench/latency_bench.cpp and bench/local_copy_bench.cpp).
inline constexpr int kTransfers = 4;
inline constexpr int kMostTransfers = 48;

// How often a run waiting for its filespace looks again, and how long each look may take
// (the window's own check allows as long).
inline constexpr std::chrono::milliseconds kFilespaceRecheck{3000};
inline constexpr std::chrono::milliseconds kMountLookBound{3000};

struct RunOptions {
    // 0: tuned while the run goes; n > 0: exactly n at once (1: one file after the other).
    int transfers = 0;
    // A file whose source gives no byte for this long fails as stalled; a listing while
    // planning that gives no answer for this long ends the run. 0: no bound.
    std::chrono::milliseconds stallBound = kStallBound;
    // Chunks read ahead of the writer, per file: 0 tuned while each file is read (see
    // chunk_pump.h), n > 0 exactly n.
    std::size_t readsAhead = 0;
    // The memory that every file's reads ahead draw from (see chunk_budget.h); null: a
    // defaultReadBudget() of the run's own.
    std::shared_ptr<ChunkBudget> readBudget;
    // The run's threads give way to the foreground (thread_priority.h): a window beside the
    // run keeps the processor. The calling thread keeps the lower priority after Run.
    bool giveWay = false;
    // How often a run that waits for its filespace (gone mid-copy, see transfers.h) looks
    // whether it is back. It waits until the filespace comes back or the run is stopped.
    std::chrono::milliseconds filespaceRecheck = kFilespaceRecheck;
    // Exactly these files instead of the job's plan (the files an earlier run left, tried
    // again): nothing is listed or planned, each source's size and time is read again (a
    // file gone since is left out with a line saying so); the destination is checked as for
    // a plan.
    std::vector<PlannedCopy> onlyFiles;
    // A walk of the filespace made for this job a moment ago (the preview's), or still under
    // way: used instead of walking again where it serves the job (SharedWalk::servesFor),
    // joined while it walks; the destination side is planned anew either way.
    std::shared_ptr<SharedWalk> walk;
};

// The budget a run's reads ahead draw from unless its options give one: kReadBudget, with
// room kept for the first chunk of each of kMostTransfers files.
std::shared_ptr<ChunkBudget> defaultReadBudget();

// How a run ended. The window words its end from this and the counts alone.
enum class RunEnd {
    Complete,             // every planned file was copied, already there or failed
    NothingToCopy,        // the plan holds no file
    Stopped,              // a stop request (before the copy phase when counts.TotalFiles is 0)
    StoppedResponding,    // the filespace stopped answering (while planning: TotalFiles 0)
    NotConnected,         // the filespace is not there
    DestinationUnusable,  // the destination folder cannot be made or written
    DestinationBusy,      // another pix-haul is copying into the destination folder
    NotEnoughRoom,        // the files to copy do not fit on the destination's drive
    PlanningFailed,       // any other error before the first byte: `error` says which
};

// Why the destination folder cannot take the copies.
enum class DestinationFault { None, FileInItsPlace, CannotCreate, CannotWrite };

struct RunResult {
    // none, a planning error, ErrCancelled, ErrStoppedResponding, ErrNotConnected,
    // ErrDestinationUnusable, ErrDestinationBusy or ErrNotEnoughRoom. A complete run whose
    // files failed has none: its `end` and `counts.Failed` say so.
    Error error;
    RunEnd end = RunEnd::Complete;
    // The run's last counts: TotalFiles is the files planned (0 when it ended before a plan).
    Progress counts;
    std::int64_t skuFolders = 0;  // SKU folders the plan looked at
    DestinationFault destinationFault = DestinationFault::None;
    std::string destinationCause;  // the system's words for CannotCreate and CannotWrite
    std::int64_t bytesToCopy = 0;  // NotEnoughRoom: what the copies need and what is free
    std::int64_t bytesFree = 0;
    std::vector<PlannedCopy> failedFiles;  // in plan order
    // The folders planning left out because LucidLink did not answer while they were read
    // (planResult::unanswered): their files are in no count.
    std::vector<std::string> foldersNotRead;
    // In plan order, every planned file neither copied nor already there: the failed ones,
    // those a stop left unfinished and those never tried (a run that stopped responding); a
    // run of files left that ended before copying (not connected, say) leaves them all.
    // What "try again" copies.
    std::vector<PlannedCopy> filesLeft;
};

// The run ended before its first byte because the destination folder cannot be created or
// written (RunEnd::DestinationUnusable).
extern const Error ErrDestinationUnusable;
// Another run is copying into the same destination folder (RunEnd::DestinationBusy); the
// run ended before its first byte and changed nothing there.
extern const Error ErrDestinationBusy;
// The files to copy do not fit on the destination's drive (RunEnd::NotEnoughRoom).
extern const Error ErrNotEnoughRoom;

// Whether the destination folder holds any copy: a file below it other than the run's own
// (name records, ".part" files). Stops at the first; reads the local destination only.
bool holdsCopies(const std::string& destBase);

}  // namespace pixhaul::worker
