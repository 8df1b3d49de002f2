#pragma once
// One copy job end to end: plan, report, copy the planned files through ".part" files
// (several at once), honour a stop request between files and chunks, bound stalls of the
// filespace, and count the outcome. Runs on one background task, which starts the threads
// that copy; the log channel and the progress callback are its only ways out, and they are
// called from those threads one at a time (see run_outlet.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/channel.h"
#include "worker/base/error.h"
#include "worker/base/stall_bound.h"
#include "worker/copying/chunk_budget.h"
#include "worker/copying/chunk_pump.h"

namespace pixhaul::worker {

using ProgressFn = std::function<void(const Progress&)>;

// Files copied at once: on a network filespace each open and read waits for the network,
// and copies in flight together overlap their waits; on a local disk more copies only cost
// CPU. So a run starts with kTransfers in flight and lets the measured bytes per second
// move the number between 1 and kMostTransfers (see transfer_tuner.h; the figures are in
// bench/latency_bench.cpp and bench/local_copy_bench.cpp).
inline constexpr int kTransfers = 4;
inline constexpr int kMostTransfers = 48;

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
    // A tuned run's number of files in flight, when the copy phase begins and whenever it
    // changes, on the run's task (for tests and benchmarks).
    std::function<void(int files)> transfersTuned;
    // Planning's progress, on the run's task: SKU folders planned of those found so far.
    std::function<void(std::int64_t planned, std::int64_t found)> planning;
    // The plan once it is made, on the run's task, before the "Copying" line is sent: the
    // window reads the folders of the files its log lines name from it.
    std::function<void(const std::vector<PlannedCopy>& files)> planned;
    // A file of the plan (by its index) begins to be copied (true) or ends, however it ends
    // (false; also for one given up while its source was still opening). On its copying
    // thread, so it must not wait. A file already there never begins.
    std::function<void(std::int64_t index, bool copying)> copying;
};

// The budget a run's reads ahead draw from unless its options give one: kReadBudget, with
// room kept for the first chunk of each of kMostTransfers files.
std::shared_ptr<ChunkBudget> defaultReadBudget();

struct RunResult {
    std::int64_t copied = 0;
    // none, a planning error, ErrCancelled, ErrStoppedResponding or a FailedError
    Error error;
};

// The run ended before its first byte because the destination folder cannot be created or
// written; the run's last log line says which folder and why.
extern const Error ErrDestinationUnusable;

// `log` and `progress` may be null. `log` is closed exactly once when Run returns.
RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config, const RunOptions& options = {});

// The end of a run that ErrStoppedResponding ended, in words: "LucidLink stopped
// responding. %d files were copied; run again when it is back." ("1 file was copied" for one).
std::string stoppedRespondingText(std::int64_t copied);

}  // namespace pixhaul::worker
