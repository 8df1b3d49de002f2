#include "ui/drive/drive_status.h"

namespace pixhaul::ui {

driveLook lookOf(driveState state) {
    switch (state) {
        case driveConnected:
            return {QStringLiteral("success"), QStringLiteral("Connected to LucidLink")};
        case driveNotConnected:
            return {QStringLiteral("error"), QStringLiteral("LucidLink not connected")};
        case driveNotResponding:
            return {QStringLiteral("warning"), QStringLiteral("LucidLink not responding")};
        case driveChecking:
            break;
    }
    return {QStringLiteral("pixhaul-faint"), QStringLiteral("Checking LucidLink\u2026")};
}

QString statusTipText(const std::string& root) {
    return QStringLiteral(
               "Shows whether the LucidLink artvault-working filespace is mounted on this "
               "computer.\n\nMount point: ") +
           QString::fromStdString(root);
}

}  // namespace pixhaul::ui
