// The start/stop button: starting a run from the form, stopping it, and the window's
// running and idle looks.
#include <stop_token>

#include "ui/app/app.h"
#include "ui/app/run_monitor.h"
#include "ui/hover/hover_layer.h"
#include "ui/run/end_status.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/destination.h"

namespace pixhaul::ui {

void app::runTapped() {
    if (running) {
        run.stop();
    } else {
        start();
    }
}

void app::start() {
    assertUiThread();
    hover->hide();
    // Presses the current state does not allow are ignored without a word.
    if (driveState() != driveConnected || checking || running || close.ending() ||
        !footer.startEnabled())
        return;
    if (services.destBase.empty()) {
        setStatus("Failed: no home folder to save into", "error");
        return;
    }
    worker::Config job = form.config(mountRoot(), services.destBase);
    std::stop_source stop;
    std::function<void()> cancel = [stop]() mutable { stop.request_stop(); };
    std::shared_ptr<RunTicket> ticket = run.begin(cancel);

    setRunning(true);
    clearLog();
    activity.showRunning();
    startMonitor(shared_from_this(), {std::move(cancel), stop, std::move(ticket)}, std::move(job));
}

void app::setRunning(bool on) {
    assertUiThread();
    if (on) {
        running = true;
        setFormEnabled(false);
        taskbar->showProgress(0, 0, false);
        footer.showRunButton(true);
        footer.setStartEnabled(true);
        setSummary(
            {QStringLiteral("Stopping removes the file being copied right now. Everything "
                            "already copied stays in pix-hauled.")});
        footer.showDest(false);
        return;
    }
    // Stop-and-quit keeps "Stopping…" and the running flag until the window closes.
    if (close.quitting()) return;
    taskbar->clear();
    footer.showRunButton(false);
    refreshSummary();
    running = false;
    setFormEnabled(true);
}

void app::setStatus(const std::string& message, const std::string& colorName) {
    activity.showStatus(QString::fromStdString(message), QString::fromStdString(colorName));
}

std::string app::destPhrase() const {
    return destPhraseOf(worker::destinationPlaceOf(services.destBase));
}

}  // namespace pixhaul::ui
