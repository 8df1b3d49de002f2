#pragma once
// DriveStatus: the filespace state a check found and the mount root a copy run is given as
// its scan root, always written together.
//
// Thread-safety: every member may be called from any thread; `driveMu` is a leaf lock held
// only around the two fields.

#include <mutex>
#include <string>

#include "ui/drive/drive_types.h"

namespace pixhaul::ui {

struct DriveStatus {
    void set(driveState state, const std::string& root);
    driveState state() const;
    std::string root() const;

    mutable std::mutex driveMu;
    driveState drive = driveChecking;  // guarded by driveMu
    std::string scanRoot;              // guarded by driveMu
};

}  // namespace pixhaul::ui
