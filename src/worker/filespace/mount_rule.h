#pragma once
// The one rule for whether the filespace is there, shared by the mount probe and planning
// so that they never disagree: the information of the mount point is read, and where that
// fails, that of the mount point with a trailing separator (a volume mounted on a folder
// can refuse the bare name and answer for its root). One or two file-information calls;
// safe from any thread, blocking as long as the file system does.

#include <string>

namespace pixhaul::worker {

struct MountRead {
    bool readable = false;  // the mount point's information could be read
    bool folder = false;    // and says it is a folder
};

MountRead readMount(const std::string& mountPoint);

}  // namespace pixhaul::worker
