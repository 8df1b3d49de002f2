#include "worker/copying/filespace_gone.h"

#include <cerrno>

#include "worker/filespace/mount_rule.h"
#include "worker/planning/bounded_listing.h"

namespace pixhaul::worker {

bool errnoSaysGone(int code) {
    switch (code) {
        case ENOENT:    // a file the plan saw is no longer there
        case ENOTCONN:  // the mount's connection is gone
        case ECONNABORTED:
        case ECONNRESET:
        case ENODEV:
        case ENXIO:
        case EIO:  // the mount fails what it can no longer serve
#ifdef ESTALE
        case ESTALE:
#endif
            return true;
        default:
            return false;
    }
}

bool saysFilespaceGone(const Error& err) {
    const std::error_code* cause = err.osCause();
    if (!cause) return false;
    if (cause->category() == std::generic_category()) return errnoSaysGone(cause->value());
    return systemCodeSaysGone(cause->value());
}

std::optional<bool> filespaceGone(const std::stop_token& cancel, const std::string& mountRoot,
                                  std::chrono::milliseconds bound) {
    BoundedListing listing(cancel, bound, mountRoot, {});
    MountRead mount;
    if (listing.readMount(mountRoot, mount)) return std::nullopt;
    return !mount.mounted || !mount.folder;
}

}  // namespace pixhaul::worker
