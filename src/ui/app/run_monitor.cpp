#include "ui/app/run_monitor.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <QTimer>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "ui/activity/progress_text.h"
#include "ui/app/app.h"
#include "ui/run/end_status.h"
#include "ui/run/follow_run.h"
#include "ui/run/open_folder.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/paths.h"

namespace pixhaul::ui {
namespace {

// Refreshes come at most this often (ms): what arrives meanwhile joins the next one, so a
// flood of tiny files costs the UI thread a few dozen refreshes a second.
constexpr qint64 kRefreshGap = 25;

// Ends the run when the finish is done with it, or dropped unrun: cancel, then end.
struct RunEnder {
    std::shared_ptr<app> a;
    RunHandle run;
    RunEnder(std::shared_ptr<app> record, RunHandle handle)
        : a(std::move(record)), run(std::move(handle)) {}
    RunEnder(const RunEnder&) = delete;
    RunEnder& operator=(const RunEnder&) = delete;
    ~RunEnder() {
        run.cancel();
        a->run.end(run.ticket);
    }
};

bool folderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(worker::pathOf(path), ec);
}

// The bar's share of the taskbar button, in thousandths.
constexpr std::int64_t kTaskbarSteps = 1000;

// The run's threads (this one, and the engine's, which inherit it) yield the processor to
// the UI thread: a flood of small files must not make the window lag.
void yieldToWindow() {
#ifdef __linux__
    constexpr int kRunNice = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kRunNice);  // best effort
#endif
}

// The run's end in the window; UI thread.
void finish(app& a, const RunOutcome& o, const RunHandle& run) {
    refreshPanel(a);  // the last lines and report first
    const StatusMessage m = endStatus(o.result.copied, o.result.error, o.lastTotal, o.progressSeen,
                                      o.lastLine, a.destPhrase());
    a.setStatus(m.text, m.color);
    if (!o.progressSeen) a.activity.clearCount();
    a.activity.showEnded();
    a.activity.showOpenFolder(folderExists(a.services.destBase));
    if (o.result.error.is(worker::ErrNotConnected)) {
        a.setDrive(driveNotConnected, a.mountRoot());
        a.applyAvailability();
    }
    a.close.runEnded();  // no run left to confirm
    a.setRunning(false);
    if (o.result.copied > 0 && !run.stop.stop_requested())
        openFolder(a.services.openFolder, a.services.destBase);
}

}  // namespace

void startMonitor(std::shared_ptr<app> a, RunHandle run, worker::Config job) {
    app* const owner = a.get();
    owner->services.spawn([a = std::move(a), run = std::move(run), job = std::move(job)]() mutable {
        yieldToWindow();
        app* record = a.get();
        RunOutcome outcome = followRun(
            job, run.stop.get_token(),
            {
                .line = [record](const std::string& line) { record->appendLog(line); },
                .progress =
                    [record](const worker::Progress& p) {
                        record->showProgress(p.DoneFiles, p.TotalFiles, p.Failed, p.DoneBytes,
                                             p.TotalBytes);
                    },
                .planning = [record](std::int64_t planned,
                                     std::int64_t found) { record->showPlanning(planned, found); },
                .planned =
                    [record](const std::vector<worker::PlannedCopy>& files) {
                        record->notePlan(files);
                    },
            });
        auto ender = std::make_shared<RunEnder>(std::move(a), std::move(run));
        // Dropped with the screen, the finish still ends the run through its ender.
        record->ui.post(
            [ender, outcome = std::move(outcome)] { finish(*ender->a, outcome, ender->run); });
    });
}

void queuePanelRefresh(const std::shared_ptr<app>& a) {
    if (!a->activity.feed.claimRefresh()) return;
    a->ui.post([a] {
        const qint64 since = a->activity.feed.sinceLastRefresh();
        if (since >= kRefreshGap) {
            refreshPanel(*a);
            return;
        }
        // The timer ends with the screen, as the post does.
        QTimer::singleShot(static_cast<int>(kRefreshGap - since), a->ui.object(),
                           [a] { refreshPanel(*a); });
    });
}

void refreshPanel(app& a) {
    assertUiThread();
    const std::optional<worker::Progress> report = a.activity.feed.beginRefresh();
    const auto planning = a.activity.feed.takePlanning();
    a.activity.feed.markRefresh();
    if (planning) a.activity.showPlanning(planning->first, planning->second);
    if (report) {
        a.activity.showReport(*report);
        const auto steps =
            report->TotalFiles > 0 ? std::llround(barValueOf(*report) * kTaskbarSteps) : 0;
        a.taskbar->showProgress(steps, report->TotalFiles > 0 ? kTaskbarSteps : 0,
                                report->Failed > 0);
        a.close.updateMessage(*report);
    }
    a.activity.syncLog();
}

void app::showPlanning(std::int64_t planned, std::int64_t found) {
    activity.feed.setPlanning(planned, found);
    queuePanelRefresh(shared_from_this());
}

void app::notePlan(const std::vector<worker::PlannedCopy>& files) { planIndex.setPlan(files); }

void app::showProgress(std::int64_t done, std::int64_t total, std::int64_t failed,
                       std::int64_t doneBytes, std::int64_t totalBytes) {
    run.setCounts(done, total, doneBytes, totalBytes);
    activity.feed.setProgress({done, total, failed, doneBytes, totalBytes});
    queuePanelRefresh(shared_from_this());
}

void app::appendLog(const std::string& text) {
    if (const std::optional<FileFolders> folders = planIndex.take(text)) {
        log.append(text, folders->from, folders->to);
    } else {
        log.append(text);
    }
    queuePanelRefresh(shared_from_this());
}

void app::clearLog() {
    planIndex.clear();
    log.clear();
    activity.resetLog();
}

}  // namespace pixhaul::ui
