/*
 * Keeps a bounded map from folder path to a shared slot, each slot opened by the first caller to
 * lock it. get takes the slot under the map's lock, releases that lock, then opens under the
 * slot's own. Removing an entry only drops the map's reference, so callers keep the folder they
 * were given.
 */
#include "worker/filespace/folder_handles.h"

#include <algorithm>

#include "worker/filespace/file_limit.h"

namespace pixhaul::worker {

FolderHandles::FolderHandles() : most_(heldFoldersUnder(openFileLimit(), kMostHeldFolders)) {}

std::shared_ptr<FolderHandles::Slot> FolderHandles::slotOf(const std::string& path) {
    MutexLock lock(mu_);
    if (const auto it = held_.find(path); it != held_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.slot;
    }
    // Eviction precedes the insert, so the map does not grow past `most_`. The empty check covers
    // a bound of 0, where there is no oldest entry to erase; one folder is then still held.
    if (held_.size() >= most_ && !held_.empty()) {
        // Copies still using the oldest keep it open until they are done with it.
        const auto oldest = std::min_element(
            held_.begin(), held_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        held_.erase(oldest);
    }
    const Held& added = held_[path] = Held{std::make_shared<Slot>(), ++uses_};
    return added.slot;
}

// A folder that could not be opened is not held: the next copy in it tries again.
void FolderHandles::drop(const std::string& path, const std::shared_ptr<Slot>& slot) {
    MutexLock lock(mu_);
    // The path may have been forgotten or evicted and given a new slot meanwhile, so only the
    // caller's own slot is removed.
    if (const auto it = held_.find(path); it != held_.end() && it->second.slot == slot)
        held_.erase(it);
}

std::shared_ptr<const OpenFolder> FolderHandles::get(const std::string& path) {
    const std::shared_ptr<Slot> slot = slotOf(path);
    MutexLock lock(slot->mu);
    if (!slot->tried) {
        slot->tried = true;
        // A true result means failure. Waiters on this slot then share the by-path folder, and
        // drop may take `mu_` here because slotOf never waits for a slot while holding it.
        if (OpenFolder::open(path, slot->folder)) {
            slot->folder = OpenFolder::byPath(path);
            drop(path, slot);
        }
    }
    return slot->folder;
}

void FolderHandles::forget(const std::string& path) {
    MutexLock lock(mu_);
    held_.erase(path);
}

void FolderHandles::letGo() {
    MutexLock lock(mu_);
    held_.clear();
}

std::size_t FolderHandles::heldCount() const {
    MutexLock lock(mu_);
    return held_.size();
}

}  // namespace pixhaul::worker
