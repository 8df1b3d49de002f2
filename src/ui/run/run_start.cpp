// The start/stop button: starting a run from the form, stopping it, and the window's
// running and idle looks.
#include <QPushButton>
#include <stop_token>

#include "ui/widgets/run_status_text.h"
#include "ui/app.h"
#include "ui/hover/hover_layer.h"
#include "ui/run/end_status.h"
#include "ui/run/job_config.h"
#include "ui/run/monitor.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"

namespace pixhaul::ui {

void app::runTapped() {
    if (running) {
        run.stop();
    } else {
        start();
    }
}

void app::start() {
    hover->hide();
    // Held until start returns, so the checks below and the setting of the running flag happen
    // under one lock. clearLog takes logMu inside it, which fixes the order: stateMu first, then
    // logMu.
    std::lock_guard lock(stateMu);
    // Presses the current state does not allow are ignored without a word.
    if (driveState() != driveConnected || checking || running || quitting || closed ||
        runBtn == nullptr || !runBtn->isEnabled())
        return;
    // No run has begun yet, so returning here leaves nothing to end.
    if (destBase.empty()) {
        setStatus("Failed: no home folder to save into", "error");
        return;
    }
    worker::Config job = jobConfig(*this);
    std::stop_source stop;
    // The captured copy shares its stop state with the handle's, so run.stop() and the handle
    // cancel the same run.
    std::function<void()> cancel = [stop]() mutable { stop.request_stop(); };
    // begin gets a copy because the original moves into the handle below.
    runTicket ticket = run.begin(cancel);

    setRunning(true);
    clearLog();
    idleText->hide();
    logBox->show();
    runStatus->hide();
    // A report moves the bar only when its total is above 0, so without this the last run's value
    // would stay while files are being looked for.
    bar->SetValue(0);
    bar->show();
    failedText->hide();
    // Stands until the first report replaces it with its counts.
    count->SetText(QStringLiteral("Looking for files…"));
    startMonitor(shared_from_this(), {std::move(cancel), stop, std::move(ticket)}, std::move(job));
}

void app::setRunning(bool on) {
    if (on) {
        running = true;
        setFormEnabled(false);
        runBtn->setText(QStringLiteral("Stop copying"));
        setButtonImportance(runBtn, Importance::Danger);
        // Comes after setFormEnabled(false), since this button must take presses to stop the run.
        runBtn->setEnabled(true);
        runBtn->update();
        setSummary(
            {QStringLiteral("Stopping removes the file being copied right now. Everything "
                            "already copied stays in pix-hauled.")});
        if (summaryDest != nullptr) summaryDest->hide();
        return;
    }
    // Stop-and-quit keeps "Stopping…" and the running flag until the window closes.
    if (quitting) return;
    runBtn->setText(QStringLiteral("Start copying"));
    setButtonImportance(runBtn, Importance::High);
    runBtn->update();
    refreshSummary();
    running = false;
    setFormEnabled(true);
}

// Puts the message in the bar's place; start swaps them back for the next run.
void app::setStatus(const std::string& message, const std::string& colorName) {
    runStatus->setMessage(QString::fromStdString(message), QString::fromStdString(colorName));
    runStatus->update();
    bar->hide();
    runStatus->show();
}

std::string app::destPhrase() const { return destPhraseOf(worker::destinationPlace(destBase)); }

}  // namespace pixhaul::ui
