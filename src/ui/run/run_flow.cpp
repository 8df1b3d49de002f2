// The start/stop button: starting a run from the form, stopping it, and the window's
// running and idle looks.
#include "ui/run/run_flow.h"

#include <memory>
#include <utility>

#include "ui/activity/activity_panel.h"
#include "ui/footer/footer_view.h"
#include "ui/form/form_view.h"
#include "ui/hover/hover_layer.h"
#include "ui/run/run_words.h"

namespace pixhaul::ui {

void RunFlow::wire(Parts parts) { parts_ = std::move(parts); }

void RunFlow::tapped() {
    if (running()) {
        control_.stop();
    } else {
        start();
    }
}

void RunFlow::togglePause() {
    assertUiThread();
    parts_.hover->hide();
    const std::shared_ptr<worker::RunJob> job = job_.lock();
    if (!job) return;
    if (parts_.state->now() == ScreenState::Running) {
        job->pause();
        if (parts_.state->take(ScreenEvent::RunPaused)) showPaused(true);
    } else if (parts_.state->now() == ScreenState::Paused) {
        job->resume();
        if (!parts_.state->take(ScreenEvent::RunResumed)) return;
        showPaused(false);
        // The filespace went away while the run was held: the run waits for it now.
        if (lostAt_) showWaiting(*lostAt_);
    }
}

void RunFlow::showPaused(bool paused) {
    parts_.activity->showPaused(paused);
    showTaskbar();
    parts_.reported(control_.lastReport());
}

void RunFlow::showTaskbar() {
    TaskbarMood mood = taskbarFailed_ ? TaskbarMood::Failed : TaskbarMood::Normal;
    if (parts_.state->now() == ScreenState::Paused) mood = TaskbarMood::Paused;
    parts_.taskbar->showProgress(taskbarDone_, taskbarTotal_, mood);
}

void RunFlow::start() {
    assertUiThread();
    parts_.hover->hide();
    // Presses the current state does not allow are ignored without a word.
    if (!mayStartJob(parts_.state->now(), parts_.results())) return;
    worker::Config job = parts_.form->config(parts_.mountRoot(), *parts_.destBase);
    // Taken before the running look stops the preview: a walk the run holds goes on.
    std::shared_ptr<worker::SharedWalk> walk =
        parts_.previewWalk ? parts_.previewWalk(job) : nullptr;
    begin(std::move(job), {}, std::move(walk));
}

void RunFlow::retryFailed() {
    assertUiThread();
    parts_.hover->hide();
    if (!mayStartRun(parts_.state->now(), parts_.results()) || lastLeft_.empty()) return;
    // The files keep the places the earlier plan gave them; the job only says where the
    // destination folder is.
    begin(lastJob_, lastLeft_);
}

void RunFlow::begin(worker::Config job, std::vector<worker::PlannedCopy> onlyFiles,
                    std::shared_ptr<worker::SharedWalk> walk) {
    if (parts_.destBase->empty()) {
        const StatusMessage m = noHomeFolderStatus();
        setStatus(m.text, m.color);
        return;
    }
    lastJob_ = job;
    lastLeft_.clear();
    worker::RunOptions options;
    options.giveWay = true;  // the window comes first
    options.onlyFiles = std::move(onlyFiles);
    options.walk = std::move(walk);
    if (parts_.filespaceRecheck) options.filespaceRecheck = *parts_.filespaceRecheck;
    auto run = std::make_shared<worker::RunJob>(job, std::move(options));
    job_ = run;
    lostAt_.reset();
    std::shared_ptr<RunTicket> ticket = control_.begin([run] { run->stop(); });

    setRunning(true);
    clearLog();
    parts_.activity->showRunning();
    startMonitor({std::move(run), std::move(ticket)}, job.DestBase);
}

void RunFlow::setRunning(bool on) {
    assertUiThread();
    if (on) {
        if (!parts_.state->take(ScreenEvent::RunBegan)) return;
        taskbarDone_ = taskbarTotal_ = 0;
        taskbarFailed_ = false;
        showTaskbar();
        return;
    }
    // Stop-and-quit keeps "Stopping…" and its state until the window closes.
    if (parts_.state->take(ScreenEvent::RunEnded)) parts_.taskbar->clear();
}

void RunFlow::showStopWarning() {
    warnedFor_ = 1;
    parts_.setSummary({QString::fromStdString(stopWarningOf(1))});
    parts_.footer->showDest(false);
}

void RunFlow::setStatus(const std::string& message, const std::string& colorName) {
    parts_.activity->showStatus(QString::fromStdString(message), QString::fromStdString(colorName));
}

}  // namespace pixhaul::ui
