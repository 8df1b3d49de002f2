#pragma once
// The files a run tries again, each taken as its source is now: an earlier run's plan holds
// the size and time the source had then, and a file that changed since (while it was copied,
// say) would otherwise fail as changed on every try. Each source's stamp is read again, one
// after the other, each read bounded; once one read gives no answer for the bound the rest
// keep their planned stamps and the copies' own watch decides about them. A file no longer
// there is left out with a line saying so, unless the filespace itself has gone (the mount
// rule): then the run ends not connected.
//
// Thread-safety: runs on the caller's thread; a read given up is left to its own thread.

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/error.h"

namespace pixhaul::worker {

struct SourcesNow {
    Error error;                     // ErrCancelled or ErrNotConnected; none otherwise
    std::vector<PlannedCopy> files;  // in the order given, those gone left out
    std::vector<std::string> lines;  // one for each file left out
};

SourcesNow sourcesAsTheyAreNow(const std::stop_token& cancel, const std::vector<PlannedCopy>& files,
                               const std::string& mountRoot, std::chrono::milliseconds bound);

}  // namespace pixhaul::worker
