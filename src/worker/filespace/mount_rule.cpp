#include "worker/filespace/mount_rule.h"

#include <filesystem>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/filespace/folder_reader.h"
#include "worker/filespace/volume.h"

namespace pixhaul::worker {

namespace {

// The listing's first entry, if there is one; "." and ".." do not count.
bool holdsAnything(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::directory_iterator first(longPath(pathOf(folder)), ec);
    return !ec && first != std::filesystem::directory_iterator();
}

}  // namespace

MountRead readMount(const std::string& mountPoint) {
    if (mountPoint.empty()) return {};
    std::string read = mountPoint;
    PathInfo info = infoOf(read);
    if (!info.readable) {
        read = mountPoint + static_cast<char>(std::filesystem::path::preferred_separator);
        info = infoOf(read);
    }
    if (!info.readable) return {};
    const bool folder = info.kind == EntryKind::Folder;
    // Another volume is asked first: it answers without listing the filespace.
    const bool mounted = onOtherVolume(read) || (folder && holdsAnything(read));
    return {true, folder, mounted};
}

}  // namespace pixhaul::worker
