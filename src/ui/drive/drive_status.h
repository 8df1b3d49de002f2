#pragma once
// DriveStatus: the filespace state a check found and the mount root a copy run is given as
// its scan root, always written together.
//
// Thread-safety: UI thread only (a check's end sets it there, and a run reads its root
// there as it starts).

#include <string>

#include "ui/drive/drive_types.h"

namespace pixhaul::ui {

struct DriveStatus {
    void set(driveState state, const std::string& root);
    driveState state() const;
    std::string root() const;

    driveState drive = driveChecking;
    std::string scanRoot;
};

}  // namespace pixhaul::ui
