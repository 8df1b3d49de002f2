/*
 * Hands out plan positions, tries put back first, then files not yet taken, then stalled ones;
 * separately, works out how many more copies may start.
 */
#include "worker/copying/copy_queue.h"

#include <algorithm>

namespace pixhaul::worker {

void CopyQueue::putBack(const Take& take) {
    // In plan order, so the files go on as they would have.
    const auto at = std::find_if(back_.begin(), back_.end(),
                                 [&](const Take& t) { return t.index > take.index; });
    back_.insert(at, take);
}

std::optional<Take> CopyQueue::next() {
    if (!back_.empty()) {
        const Take take = back_.front();
        back_.pop_front();
        return take;
    }
    if (next_ < files_) return Take{next_++, false};
    // Empty here need not mean finished: a stalled file stays withheld while any first try is
    // still running.
    if (again_.empty() || firstEnded_ < files_) return std::nullopt;
    const std::int64_t index = again_.front();
    again_.pop_front();
    return Take{index, true};
}

std::int64_t CopyQueue::waiting() const {
    const auto again = firstEnded_ < files_ ? 0 : static_cast<std::int64_t>(again_.size());
    return std::max<std::int64_t>(files_ - next_, 0) + again +
           static_cast<std::int64_t>(back_.size());
}

int roomFor(int running, int stuck, int held, int limit) {
    const int working = running - std::min(stuck, limit);
    const int crowding = std::max(0, held - limit);
    // With limit 4, running 3, stuck 2 and held 6, working is 1 and crowding 2, so one more may
    // start.
    return std::max(0, std::max(1, limit - crowding) - working);
}

}  // namespace pixhaul::worker
