#pragma once
// The folders a run is about to create, so that those it leaves empty (stopped, failed, cut
// short) go again when it ends: a stopped run leaves no trace but the files it finished.
// Folders that were there before the run are never touched, and a folder goes only while
// it is empty.
//
// Thread-safety: one object per run, used on the run's own task.

#include <filesystem>
#include <string>
#include <vector>

#include "worker/base/catalog.h"

namespace pixhaul::worker {

class NewFolders {
  public:
    // Notes every folder on the way from `destBase` (itself included) to each planned file
    // that does not exist yet.
    NewFolders(const std::string& destBase, const std::vector<PlannedCopy>& files);
    // Removes the noted folders that are empty now, deepest first; failures are ignored.
    void removeEmpty() const;

  private:
    std::vector<std::string> missing_;
};

// Removes `dir` only while it is an empty folder: never a file, never a folder with anything
// in it, and in one call, so nothing can slip in between a look and the removal.
void removeIfEmptyFolder(const std::filesystem::path& dir);

}  // namespace pixhaul::worker
