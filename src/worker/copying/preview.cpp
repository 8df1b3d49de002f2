#include "worker/copying/preview.h"

#include "worker/copying/copy_file.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker {

PreviewResult Preview(std::stop_token cancel, const Config& config,
                      std::chrono::milliseconds listingBound) {
    PreviewResult result;
    // The plan's name records stay in memory: only a run saves them.
    const planResult p = plan(cancel, config, listingBound);
    if (p.error) {
        result.error = p.error;
        return result;
    }
    Progress& counts = result.counts;
    counts.TotalFiles = static_cast<std::int64_t>(p.files.size());
    counts.TotalBytes = p.totalBytes;
    for (const PlannedCopy& file : p.files) {
        if (cancel.stop_requested()) return {{}, ErrCancelled};
        if (alreadyThere(file)) {
            ++counts.AlreadyThere;
            counts.DoneBytes += file.Size;
        }
    }
    counts.DoneFiles = counts.AlreadyThere;
    return result;
}

}  // namespace pixhaul::worker
