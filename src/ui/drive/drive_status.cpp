/*
 * Keeps a check's result in plain members without a lock; root hands out a copy.
 */
#include "ui/drive/drive_status.h"

namespace pixhaul::ui {

void DriveStatus::set(driveState state, const std::string& root) {
    drive = state;
    scanRoot = root;
}

driveState DriveStatus::state() const { return drive; }

std::string DriveStatus::root() const { return scanRoot; }

}  // namespace pixhaul::ui
