#include "worker/copying/preview.h"

#include "worker/copying/copy_file.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker {

PreviewCounts Preview(std::stop_token cancel, const Config& config,
                      std::chrono::milliseconds listingBound) {
    PreviewCounts counts;
    // The plan's name records stay in memory: only a run saves them.
    const planResult p = plan(cancel, config, listingBound);
    if (p.error) {
        counts.error = p.error;
        return counts;
    }
    for (const PlannedCopy& file : p.files) {
        if (cancel.stop_requested()) return {0, 0, 0, ErrCancelled};
        if (alreadyThere(file)) {
            ++counts.alreadyThere;
        } else {
            ++counts.toCopy;
            counts.bytesToCopy += file.Size;
        }
    }
    return counts;
}

}  // namespace pixhaul::worker
