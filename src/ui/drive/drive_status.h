#pragma once
// How each filespace state looks in the header: the status dot's theme colour, the status
// words, and the status tip's body with the mount point.
//
// Thread-safety: pure functions over constant tables; callable from any thread.

#include <QString>
#include <string>

#include "ui/app_drive_types.h"

namespace pixhaul::ui {

struct driveLook {
    QString dot;   // theme colour name of the status dot's fill
    QString text;  // the status words
};

driveLook lookOf(driveState state);

// The status tip's body: what the indicator shows, an empty line, then the mount point.
QString statusTipText(const std::string& root);

}  // namespace pixhaul::ui
