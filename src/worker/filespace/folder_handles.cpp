#include "worker/filespace/folder_handles.h"

#include <algorithm>
#include <utility>

namespace pixhaul::worker {

std::shared_ptr<FolderHandles::Slot> FolderHandles::slotOf(const std::string& path) {
    std::lock_guard lock(mu_);
    for (Held& h : held_) {
        if (h.path != path) continue;
        h.lastUse = ++uses_;
        return h.slot;
    }
    if (held_.size() >= most_ && !held_.empty()) {
        // Copies still using the oldest keep it open until they are done with it.
        const auto oldest =
            std::min_element(held_.begin(), held_.end(),
                             [](const Held& a, const Held& b) { return a.lastUse < b.lastUse; });
        held_.erase(oldest);
    }
    held_.push_back({path, std::make_shared<Slot>(), ++uses_});
    return held_.back().slot;
}

// A folder that could not be opened is not held: the next copy in it tries again.
void FolderHandles::drop(const std::string& path, const std::shared_ptr<Slot>& slot) {
    std::lock_guard lock(mu_);
    std::erase_if(held_, [&](const Held& h) { return h.path == path && h.slot == slot; });
}

std::shared_ptr<const OpenFolder> FolderHandles::get(const std::string& path) {
    const std::shared_ptr<Slot> slot = slotOf(path);
    std::lock_guard lock(slot->mu);
    if (!slot->tried) {
        slot->tried = true;
        if (OpenFolder::open(path, slot->folder)) {
            slot->folder = OpenFolder::byPath(path);
            drop(path, slot);
        }
    }
    return slot->folder;
}

void FolderHandles::forget(const std::string& path) {
    std::lock_guard lock(mu_);
    std::erase_if(held_, [&](const Held& h) { return h.path == path; });
}

std::size_t FolderHandles::heldCount() const {
    std::lock_guard lock(mu_);
    return held_.size();
}

}  // namespace pixhaul::worker
