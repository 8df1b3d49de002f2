/*
 * Words the close question from a progress report and pairs it with the decision to ask.
 */
#include "ui/close/close_message.h"

#include "ui/run/run_words.h"

namespace pixhaul::ui {

QString closeMessage(const worker::Progress& report, bool paused) {
    return (paused ? QStringLiteral("Paused. ") : QString()) +
           QString::fromStdString(progressSoFar(report)) +
           QStringLiteral(". Stop copying and quit?");
}

CloseChoice closeDecision(bool running, const worker::Progress& report, bool paused) {
    // The defaults keep ask false and message empty; report and paused go unread.
    if (!running) return {};
    return {true, closeMessage(report, paused)};
}

}  // namespace pixhaul::ui
