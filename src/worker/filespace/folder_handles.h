#pragma once
// The folders a run's copies hold open (see OpenFolder), shared by the copies so that each
// folder is opened once while its files are copied rather than walked on every call. At
// most a bounded number are held: the least recently asked for goes first, and closes
// once no copy is using it any more.
//
// Thread-safety: thread-safe. Copies that ask for one folder at once wait for one opening
// of it; the lock of the whole set is never held while a folder is opened, so a folder
// slow to open (a stalling filespace) keeps only those who asked for it waiting.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "worker/base/mutex.h"
#include "worker/filespace/open_folder.h"

namespace pixhaul::worker {

// Enough for every copy in flight to be in folders of its own, source and destination.
inline constexpr std::size_t kMostHeldFolders = 128;

class FolderHandles {
  public:
    // At most kMostHeldFolders, and a quarter of the process's limit of open files.
    FolderHandles();
    explicit FolderHandles(std::size_t most) : most_(most) {}

    // The folder at `path`, held or opened now. Never null: a folder that cannot be opened
    // comes back as OpenFolder::byPath (and is not held), so that the calls made in it
    // report what is wrong with the file's own path.
    std::shared_ptr<const OpenFolder> get(const std::string& path);
    // The folder at `path` has been made again: the one held for it is a dead folder now.
    void forget(const std::string& path);
    // The process has run out of descriptors: none is held for later any more (those in use
    // close as their copies finish with them).
    void letGo();
    std::size_t most() const { return most_; }
    std::size_t heldCount() const;

  private:
    // One folder's opening, done once by the first who asks for it.
    struct Slot {
        Mutex mu;
        bool tried GUARDED_BY(mu) = false;
        std::shared_ptr<const OpenFolder> folder GUARDED_BY(mu);
    };
    struct Held {
        std::shared_ptr<Slot> slot;
        std::uint64_t lastUse = 0;
    };
    std::shared_ptr<Slot> slotOf(const std::string& path);
    void drop(const std::string& path, const std::shared_ptr<Slot>& slot);

    const std::size_t most_;
    mutable Mutex mu_;
    std::unordered_map<std::string, Held> held_ GUARDED_BY(mu_);  // by the folder's path
    std::uint64_t uses_ GUARDED_BY(mu_) = 0;
};

}  // namespace pixhaul::worker
