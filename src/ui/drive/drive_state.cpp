// The drive state and scan root under driveMu, and the header's status indicator that shows
// them.
#include <mutex>

#include "ui/app.h"
#include "ui/drive/drive_status.h"
#include "ui/hover/hover_tip.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

ui::driveState app::driveState() {
    std::lock_guard lock(driveMu);
    return drive;
}

std::string app::mountRoot() {
    std::lock_guard lock(driveMu);
    return scanRoot;
}

void app::setDrive(ui::driveState state, const std::string& root) {
    {
        std::lock_guard lock(driveMu);
        drive = state;
        scanRoot = root;
    }
    const driveLook look = lookOf(state);
    if (statusDot != nullptr) {
        // The dot repaints on every state change, even when its colour stays.
        runOnOwnerThread(statusDot, [dot = statusDot, fill = look.dot] {
            dot->setFill(fill);
            dot->update();
        });
    }
    if (statusText != nullptr) statusText->SetText(look.text);  // repaints only on a change
    if (statusTip != nullptr) {
        runOnOwnerThread(statusTip,
                         [tip = statusTip, text = statusTipText(root)] { tip->setText(text); });
    }
}

}  // namespace pixhaul::ui
