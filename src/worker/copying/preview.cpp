/*
 * Counts what a run would start from: each Preview gets a plan, made afresh or from a shared walk,
 * and countsOf then checks its files against the destination.
 */
#include "worker/copying/preview.h"

#include <memory>

#include "worker/copying/copy_file.h"
#include "worker/planning/plan.h"
#include "worker/planning/walk.h"

namespace pixhaul::worker {

namespace {

PreviewResult countsOf(const std::stop_token& cancel, const planResult& p) {
    PreviewResult result;
    if (p.error) {
        result.error = p.error;
        return result;
    }
    Progress& counts = result.counts;
    counts.TotalFiles = static_cast<std::int64_t>(p.files.size());
    counts.TotalBytes = p.totalBytes;
    for (const PlannedCopy& file : p.files) {
        // Asked before each file, since a plan can be long; a stop drops the counts made so far.
        if (cancel.stop_requested()) return {{}, ErrCancelled};
        if (alreadyThere(file)) {
            ++counts.AlreadyThere;
            // With files of 10, 20 and 30 bytes and only the second there, TotalBytes is 60,
            // DoneBytes 20 and DoneFiles 1.
            counts.DoneBytes += file.Size;
        }
    }
    counts.DoneFiles = counts.AlreadyThere;
    return result;
}

}  // namespace

// The plan's name records stay in memory: only a run saves them.
PreviewResult Preview(std::stop_token cancel, const Config& config,
                      std::chrono::milliseconds listingBound) {
    return countsOf(cancel, plan(cancel, config, listingBound));
}

PreviewResult Preview(std::stop_token cancel, const SharedWalk& walk,
                      const WalkProgressFn& onProgress, std::chrono::milliseconds listingBound) {
    const std::shared_ptr<const SourceWalk> walked = walk.wait(cancel, onProgress);
    // No walk in hand means the wait was stopped.
    if (!walked) return {{}, ErrCancelled};
    if (walked->error) return {{}, walked->error};
    return countsOf(cancel, planFrom(cancel, walk.job(), *walked, listingBound));
}

}  // namespace pixhaul::worker
