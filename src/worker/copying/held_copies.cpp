// Whether a destination folder holds copies: what decides if there is a folder worth
// showing after a run.
#include <filesystem>
#include <string>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/copying/run.h"
#include "worker/planning/name_record.h"

namespace pixhaul::worker {

bool holdsCopies(const std::string& destBase) {
    namespace fs = std::filesystem;
    if (destBase.empty()) return false;
    std::error_code ec;
    fs::recursive_directory_iterator it(longPath(pathOf(destBase)),
                                        fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // A run that wrote nothing may still leave its name records; ".part" files are
        // never copies.
        const fs::path& p = it->path();
        if (p.filename() == NameRecord::kFileName || p.extension() == ".part") continue;
        return true;
    }
    return false;
}

}  // namespace pixhaul::worker
