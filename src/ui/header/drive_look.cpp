/*
 * Turns a drive state into the dot colour and words of the header, and a mount point into the
 * tip's body; HeaderView::showDrive passes both on to its widgets.
 */
#include "ui/header/drive_look.h"

namespace pixhaul::ui {

DriveLook lookOf(driveState state) {
    switch (state) {
        case driveConnected:
            return {QStringLiteral("success"), QStringLiteral("Connected to LucidLink")};
        case driveNotConnected:
            return {QStringLiteral("error"), QStringLiteral("LucidLink not connected")};
        case driveNotResponding:
            return {QStringLiteral("warning"), QStringLiteral("LucidLink not responding")};
        // Leaves the switch for the shared return below, so a value that matches no case reads as
        // checking too.
        case driveChecking:
            break;
    }
    return {QStringLiteral("pixhaul-faint"), QStringLiteral("Checking LucidLink\u2026")};
}

QString statusTipText(const std::string& root) {
    return kStatusTipIntro + QStringLiteral("\n\nMount point: ") + QString::fromStdString(root);
}

}  // namespace pixhaul::ui
