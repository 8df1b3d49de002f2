#include "worker/copying/empty_folders.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <unistd.h>
#endif

namespace pixhaul::worker {

namespace fs = std::filesystem;

NewFolders::NewFolders(const std::string& destBase, const std::vector<PlannedCopy>& files) {
    const fs::path base = pathOf(destBase).lexically_normal();
    // The base and every folder between it and a planned file; a destination outside the
    // base is not ours to sweep. A set lists a folder before the folders inside it.
    std::set<fs::path> folders{base};
    for (const PlannedCopy& f : files) {
        for (fs::path dir = pathOf(f.Dest).lexically_normal().parent_path();
             !dir.empty() && dir != dir.parent_path() && dir != base; dir = dir.parent_path()) {
            const fs::path rel = dir.lexically_relative(base);
            if (rel.empty() || *rel.begin() == "..") break;
            if (!folders.insert(dir).second) break;  // this one and its parents are in
        }
    }
    // Inside a missing folder everything is missing: only the others are looked at.
    std::set<fs::path> missing;
    std::error_code ec;
    for (const fs::path& dir : folders) {
        if (missing.count(dir.parent_path()) || !fs::exists(longPath(dir), ec)) {
            missing.insert(dir);
            missing_.push_back(textOf(dir));
        }
    }
    // Deepest first: a parent can be empty only once its children are gone.
    std::sort(missing_.begin(), missing_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void NewFolders::removeEmpty() const {
    for (const std::string& folder : missing_) removeIfEmptyFolder(longPath(pathOf(folder)));
}

void removeIfEmptyFolder(const fs::path& dir) {
#ifdef _WIN32
    ::RemoveDirectoryW(dir.c_str());
#else
    ::rmdir(dir.c_str());
#endif
}

}  // namespace pixhaul::worker
