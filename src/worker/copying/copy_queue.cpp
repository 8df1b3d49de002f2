#include "worker/copying/copy_queue.h"

#include <algorithm>

namespace pixhaul::worker {

std::optional<Take> CopyQueue::next() {
    if (next_ < files_) return Take{next_++, false};
    if (again_.empty() || firstEnded_ < files_) return std::nullopt;
    const std::int64_t index = again_.front();
    again_.pop_front();
    return Take{index, true};
}

std::int64_t CopyQueue::waiting() const {
    const auto again = firstEnded_ < files_ ? 0 : static_cast<std::int64_t>(again_.size());
    return std::max<std::int64_t>(files_ - next_, 0) + again;
}

bool roomForAnother(int running, int stuck, int limit) {
    return running - std::min(stuck, limit) < limit;
}

}  // namespace pixhaul::worker
