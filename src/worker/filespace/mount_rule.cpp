/*
 * Reduces what infoOf says of the mount point to a readable flag and a folder flag.
 */
#include "worker/filespace/mount_rule.h"

#include <filesystem>

#include "worker/filespace/folder_reader.h"

namespace pixhaul::worker {

MountRead readMount(const std::string& mountPoint) {
    // With a separator added, an empty path would name the root.
    if (mountPoint.empty()) return {};
    PathInfo info = infoOf(mountPoint);
    if (!info.readable)
        info = infoOf(mountPoint + static_cast<char>(std::filesystem::path::preferred_separator));
    return {info.readable, info.readable && info.kind == EntryKind::Folder};
}

}  // namespace pixhaul::worker
