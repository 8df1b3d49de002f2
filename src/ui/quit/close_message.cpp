/*
 * Words the close question from the run's counts and pairs it with the decision to ask.
 */
#include "ui/quit/close_message.h"

namespace pixhaul::ui {

QString closeMessage(std::int64_t copied, std::int64_t total) {
    // Tested first, so the question never reads "0 of 0 files".
    if (total == 0) return QStringLiteral("No files copied yet. Stop copying and quit?");
    return QStringLiteral("%1 of %2 files done. Stop copying and quit?").arg(copied).arg(total);
}

CloseChoice closeDecision(bool running, std::int64_t copied, std::int64_t total) {
    if (!running) return {};
    return {true, closeMessage(copied, total)};
}

}  // namespace pixhaul::ui
