#pragma once
// The one rule for whether the filespace is there, shared by the mount probe and planning
// so that they never disagree. The information of the mount point is read, and where that
// fails, that of the mount point with a trailing separator (a volume mounted on a folder
// can refuse the bare name and answer for its root). A mount point that can be read counts
// as mounted when another volume begins there, or else when it holds anything: the empty
// folder an unmounted filespace leaves behind is no filespace, while a filespace mounted
// but empty, and a plain folder standing in for one (a sample tree), are. A few
// file-information calls and at most the first entry of one listing; safe from any thread,
// blocking as long as the file system does, so callers bound the wait.

#include <string>

namespace pixhaul::worker {

struct MountRead {
    bool readable = false;  // the mount point's information could be read
    bool folder = false;    // and says it is a folder
    bool mounted = false;   // readable, and another volume or not empty
};

MountRead readMount(const std::string& mountPoint);

}  // namespace pixhaul::worker
