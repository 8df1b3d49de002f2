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

bool roomForAnother(int running, int stuck, int limit) {
    return running - std::min(stuck, limit) < limit;
}

}  // namespace pixhaul::worker
