#include "worker/copying/empty_folders.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

NewFolders::NewFolders(const std::string& destBase, const std::vector<PlannedCopy>& files) {
    const fs::path base = pathOf(destBase).lexically_normal();
    std::set<fs::path> seen;
    std::error_code ec;
    for (const PlannedCopy& f : files) {
        // Parents of the file up to the base; a destination outside it is not ours to sweep.
        for (fs::path dir = pathOf(f.Dest).lexically_normal().parent_path();
             !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path()) {
            const fs::path rel = dir.lexically_relative(base);
            if (rel.empty() || *rel.begin() == "..") break;
            if (!seen.insert(dir).second) break;  // this one and its parents were looked at
            if (!fs::exists(longPath(dir), ec)) missing_.push_back(textOf(dir));
            if (dir == base) break;
        }
    }
    if (!seen.count(base) && !fs::exists(longPath(base), ec)) missing_.push_back(textOf(base));
    // Deepest first: a parent can be empty only once its children are gone.
    std::sort(missing_.begin(), missing_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void NewFolders::removeEmpty() const {
    for (const std::string& folder : missing_) {
        std::error_code ec;
        const fs::path dir = longPath(pathOf(folder));
        if (fs::is_directory(dir, ec) && fs::is_empty(dir, ec) && !ec) fs::remove(dir, ec);
    }
}

}  // namespace pixhaul::worker
