#include "ui/drive/drive_status.h"

namespace pixhaul::ui {

void DriveStatus::set(driveState state, const std::string& root) {
    std::lock_guard lock(driveMu);
    drive = state;
    scanRoot = root;
}

driveState DriveStatus::state() const {
    std::lock_guard lock(driveMu);
    return drive;
}

std::string DriveStatus::root() const {
    std::lock_guard lock(driveMu);
    return scanRoot;
}

}  // namespace pixhaul::ui
