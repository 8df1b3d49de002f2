#pragma once
// Whether a folder is where another volume begins: a file system mounted on it, as the
// filespace is on its mount point. On POSIX the folder and its parent have different device
// ids; on Windows the folder is a volume mount point or a volume root, or lies on a volume
// with another serial number than its parent (a folder that leads to another volume). Reads
// the information of the folder and of its parent only; blocks as long as the file system
// does; safe from any thread.

#include <string>

namespace pixhaul::worker {

// False also when either cannot be read. A root without a parent is a volume of its own.
bool onOtherVolume(const std::string& path);

}  // namespace pixhaul::worker
