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
#include <stop_token>
#include <string>

#include "catalog.h"
#include "channel.h"
#include "error.h"
#include "stall_bound.h"

namespace pixhaul::worker {

using ProgressFn = std::function<void(const Progress&)>;

// Files copied at once: on a network filespace each open and read waits for the network,
// and copies in flight together overlap their waits (measured in bench/latency_bench.cpp).
inline constexpr int kTransfers = 6;

struct RunOptions {
    int transfers = kTransfers;  // 1: one file after the other
    // A file whose source gives no byte for this long fails as stalled; a listing while
    // planning that gives no answer for this long ends the run. 0: no bound.
    std::chrono::milliseconds stallBound = kStallBound;
    std::size_t readsAhead = 4;  // chunks read ahead of the writer, per file
};

struct RunResult {
    std::int64_t copied = 0;
    // none, a planning error, ErrCancelled, ErrStoppedResponding or a FailedError
    Error error;
};

// `log` and `progress` may be null. `log` is closed exactly once when Run returns.
RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config, const RunOptions& options = {});

// The end of a run that ErrStoppedResponding ended, in words: "LucidLink stopped
// responding. %d files were copied; run again when it is back."
std::string stoppedRespondingText(std::int64_t copied);

}  // namespace pixhaul::worker
