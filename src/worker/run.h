#pragma once
// One copy job end to end: plan, report, copy file by file through ".part" files, honour
// a stop request between files and chunks, and count the outcome. Runs on one background
// task; the log channel and the progress callback are its only ways out.

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "catalog.h"
#include "channel.h"
#include "error.h"

namespace pixhaul::worker {

using ProgressFn = std::function<void(const Progress&)>;

struct RunResult {
    std::int64_t copied = 0;
    Error error;  // none, a planning error, ErrCancelled or a FailedError
};

// `log` and `progress` may be null. `log` is closed exactly once when Run returns.
RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config);

}  // namespace pixhaul::worker
