#pragma once
// How each filespace state looks in the header: the status dot's theme colour, the status
// words, and the status tip's body with the mount point.
//
// Thread-safety: pure functions over constant tables; callable from any thread.

#include <QString>
#include <string>

#include "ui/drive/drive_types.h"

namespace pixhaul::ui {

struct DriveLook {
    QString dot;   // theme colour name of the status dot's fill
    QString text;  // the status words
};

DriveLook lookOf(driveState state);

// What the status indicator shows, before the mount point is known.
inline const QString kStatusTipIntro = QStringLiteral(
    "Shows whether the LucidLink artvault-working filespace is mounted on this computer.");

// The status tip's body: kStatusTipIntro, an empty line, then the mount point.
QString statusTipText(const std::string& root);

}  // namespace pixhaul::ui
