/*
 * Compares the device ids of a folder and its parent, taking the parent from the normalised
 * absolute path.
 */
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "worker/base/paths.h"
#include "worker/filespace/volume.h"

namespace pixhaul::worker {

bool onOtherVolume(const std::string& path) {
    // "a/b/" names b: its parent is a, not b itself.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(pathOf(path), ec).lexically_normal();
    if (ec) return false;
    // The root "/" has no last part either, but no relative path, so it stays whole and meets
    // parent == folder below.
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    const std::filesystem::path parent = folder.parent_path();
    struct stat own {};
    if (::stat(folder.c_str(), &own) != 0) return false;
    if (parent.empty() || parent == folder) return true;
    struct stat above {};
    if (::stat(parent.c_str(), &above) != 0) return false;
    return own.st_dev != above.st_dev;
}

}  // namespace pixhaul::worker
