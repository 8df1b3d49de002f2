// The run flow's monitor task and the panel's refresh during a run. The monitor follows the
// run's events (follow_run.h) and `take` hands each to where it goes (one case per event:
// what the window does with a new one goes there); each queues one refresh of the panel for
// the UI thread. Once the engine is done the monitor looks whether the destination holds any
// copies, then posts the run's end: the final status (also the log's last line), "Open
// folder" where there are copies to show, the try-again button where files failed, a
// lost connection in the header, the close confirmation hidden, the idle look, and the
// destination folder opened after an uncancelled run that copied files. Whatever happens,
// the run then ends: it is stopped (a no-op once it has ended), then `end` of the run control.
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "ui/activity/activity_panel.h"
#include "ui/activity/progress_text.h"
#include "ui/activity/run_log.h"
#include "ui/run/follow_run.h"
#include "ui/run/run_flow.h"
#include "ui/run/run_words.h"
#include "worker/base/catalog.h"
#include "worker/base/destination.h"

namespace pixhaul::ui {
namespace {

// Refreshes come at most this often (ms): what arrives meanwhile joins the next one, so a
// flood of tiny files costs the UI thread a few dozen refreshes a second.
constexpr qint64 kRefreshGap = 25;

// Ends the run when the finish is done with it, or dropped unrun: stop, then end.
struct RunEnder {
    std::shared_ptr<const void> screen;  // keeps the flow alive
    RunFlow* flow;
    RunHandle run;
    RunEnder(std::shared_ptr<const void> keep, RunFlow* owner, RunHandle handle)
        : screen(std::move(keep)), flow(owner), run(std::move(handle)) {}
    RunEnder(const RunEnder&) = delete;
    RunEnder& operator=(const RunEnder&) = delete;
    ~RunEnder() {
        run.job->stop();
        flow->control().end(run.ticket);
    }
};

// The bar's share of the taskbar button, in thousandths.
constexpr std::int64_t kTaskbarSteps = 1000;

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
// Spelled out for compilers without class template argument deduction for aggregates.
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace

void RunFlow::showEnd(const RunOutcome& o) {
    assertUiThread();
    const StatusMessage m = endStatus(o.result, {worker::destinationPlaceOf(*parts_.destBase),
                                                 worker::trimSpace(lastJob_.SkuPrefix)});
    setStatus(m.text, m.color);
    // A complete run's log ends with the engine's count line; any other end closes the log
    // with its sentence, so that the log (and what Copy takes of it) says how the run ended.
    if (o.result.end != worker::RunEnd::Complete) {
        parts_.log->append(m.text);
        parts_.activity->syncLog();
    }
    if (!o.progressSeen) parts_.activity->clearCount();
    parts_.activity->showEnded();
    parts_.activity->showOpenFolder(o.destHoldsFiles);
    // Offered wherever the run left files, but after the user's own stop of a run in which
    // nothing failed; it copies every file the run left, tried or not.
    const bool offered = !o.result.failedFiles.empty() || o.result.end != worker::RunEnd::Stopped;
    lastLeft_ = offered ? o.result.filesLeft : std::vector<worker::PlannedCopy>{};
    if (!lastLeft_.empty())
        parts_.activity->nameRetry(QString::fromStdString(
            retryWords(static_cast<std::int64_t>(lastLeft_.size()),
                       static_cast<std::int64_t>(o.result.failedFiles.size()))));
    parts_.activity->showRetry(!lastLeft_.empty());
}

// The run's end in the window; UI thread.
void RunFlow::finish(const RunOutcome& o, const RunHandle& run) {
    refreshPanel();  // the last lines and report first
    showEnd(o);
    if (o.result.error.is(worker::ErrNotConnected)) parts_.lostFilespace();
    parts_.ended();  // no run left to confirm
    job_.reset();
    setRunning(false);
    if (o.result.counts.Copied > 0 && !run.job->stopRequested())
        openFolder(parts_.openFolder, *parts_.destBase);
}

void RunFlow::showWaiting(const worker::Progress& atLoss) {
    assertUiThread();
    // Told while the user holds the run, the loss is shown once Resume is pressed.
    lostAt_ = atLoss;
    if (!parts_.state->take(ScreenEvent::FilespaceLost)) return;
    parts_.lostFilespace();
    const StatusMessage m = waitingStatus(atLoss);
    setStatus(m.text, m.color);
    parts_.activity->showWaiting();
}

void RunFlow::showBack() {
    assertUiThread();
    lostAt_.reset();
    if (!parts_.state->take(ScreenEvent::FilespaceBack)) return;
    parts_.foundFilespace();
    parts_.activity->showCopyingAgain();
}

void RunFlow::startMonitor(RunHandle run, std::string destBase) {
    parts_.spawn([this, screen = parts_.screen.lock(), run = std::move(run),
                  destBase = std::move(destBase)]() mutable {
        RunOutcome outcome =
            followRun(*run.job, [this](worker::RunEvent event) { take(std::move(event)); });
        outcome.destHoldsFiles = worker::holdsCopies(destBase);
        auto ender = std::make_shared<RunEnder>(std::move(screen), this, std::move(run));
        // Dropped with the screen, the finish still ends the run through its ender.
        parts_.ui.post(
            [ender, outcome = std::move(outcome)] { ender->flow->finish(outcome, ender->run); });
    });
}

void RunFlow::take(worker::RunEvent event) {
    std::visit(Overloaded{
                   [this](const worker::PlanningProgress& e) { showPlanning(e.planned, e.found); },
                   [this](const worker::PlanMade& e) { notePlan(*e.files); },
                   [this](const worker::LogLine& e) { appendLog(e.text, e.file); },
                   [this](const worker::FileEvent& e) {
                       noteCopying(e.index, e.step == worker::FileStep::Begun);
                   },
                   [this](const worker::Progress& e) { showProgress(e); },
                   // Not shown: the tuning is the run's own, a pause is shown as the user
                   // asks for it (togglePause), and followRun keeps the end.
                   [](const worker::TransfersTuned&) {},
                   [](const worker::Paused&) {},
                   [](const worker::Resumed&) {},
                   [this](const worker::FilespaceLost& e) {
                       parts_.ui.post([this, screen = parts_.screen.lock(), counts = e.counts] {
                           showWaiting(counts);
                       });
                   },
                   [this](const worker::FilespaceBack&) {
                       parts_.ui.post([this, screen = parts_.screen.lock()] { showBack(); });
                   },
                   [](const worker::RunEnded&) {},
               },
               event);
}

void RunFlow::queuePanelRefresh() {
    if (!parts_.activity->feed.claimRefresh()) return;
    parts_.ui.post([this, screen = parts_.screen.lock()] {
        const qint64 since = parts_.activity->feed.sinceLastRefresh();
        if (since >= kRefreshGap) {
            refreshPanel();
            return;
        }
        // The timer ends with the screen, as the post does.
        QTimer::singleShot(static_cast<int>(kRefreshGap - since), parts_.ui.object(),
                           [this, screen] { refreshPanel(); });
    });
}

void RunFlow::refreshPanel() {
    assertUiThread();
    ActivityPanel& activity = *parts_.activity;
    const std::optional<worker::Progress> report = activity.feed.beginRefresh();
    const auto planning = activity.feed.takePlanning();
    activity.feed.markRefresh();
    if (planning) activity.showPlanning(planning->first, planning->second);
    if (report) {
        activity.showReport(*report);
        taskbarDone_ =
            report->TotalFiles > 0 ? std::llround(barValueOf(*report) * kTaskbarSteps) : 0;
        taskbarTotal_ = report->TotalFiles > 0 ? kTaskbarSteps : 0;
        taskbarFailed_ = report->Failed > 0;
        showTaskbar();
        parts_.reported(*report);
    }
    showInFlight();
    activity.syncLog();
}

void RunFlow::showInFlight() {
    const std::vector<std::string> names = inFlight_.names();
    parts_.activity->showInFlight(names);
    // The warning beside the stop button counts the files a stop would remove.
    const std::size_t copying = std::max<std::size_t>(names.size(), 1);
    if (!runUnderWay(parts_.state->now()) || copying == warnedFor_) return;
    warnedFor_ = copying;
    parts_.setSummary({QString::fromStdString(stopWarningOf(static_cast<std::int64_t>(copying)))});
}

void RunFlow::showPlanning(std::int64_t planned, std::int64_t found) {
    parts_.activity->feed.setPlanning(planned, found);
    queuePanelRefresh();
}

void RunFlow::notePlan(const std::vector<worker::PlannedCopy>& files) {
    planIndex_.setPlan(files);
    inFlight_.setPlan(files);
}

void RunFlow::noteCopying(std::int64_t index, bool copying) {
    inFlight_.copying(index, copying);
    queuePanelRefresh();
}

void RunFlow::showProgress(const worker::Progress& report) {
    control_.setReport(report);
    parts_.activity->feed.setProgress(report);
    queuePanelRefresh();
}

void RunFlow::appendLog(const std::string& text, std::int64_t file) {
    if (const std::optional<FileFolders> folders = planIndex_.foldersOf(file)) {
        parts_.log->append(text, folders->from, folders->to, folders->sku);
    } else {
        parts_.log->append(text);
    }
    queuePanelRefresh();
}

void RunFlow::clearLog() {
    planIndex_.clear();
    inFlight_.clear();
    parts_.log->clear();
    parts_.activity->resetLog();
}

}  // namespace pixhaul::ui
