#pragma once
// The run flow: the start/stop button and the pause button, starting a run from the form, following
// it (the monitor task and the panel's refreshes), its end in the window, and the running and idle
// looks. It owns the run control, the run's progress on the taskbar button and the plan
// index that gives log lines their folders; a run's start and end are events it takes on
// the window's state (ui/state), which says whether a run may start.
//
// `app` wires the flow once to the bands it changes and to what the rest of the screen
// decides around a run (the window's state and the results it reads, the summary, a lost
// filespace, the close flow's confirmation).
//
// The engine's run (worker/copying/run_job.h) is started on the UI thread; the monitor task
// follows its one stream of events (`take`, in run_monitor.cpp: one case per event).
//
// Threads (the rule is in ui/widgets/ui_thread.h): UI thread, except showProgress,
// appendLog, showPlanning, notePlan and noteCopying, which the run's monitor task calls for
// the run's events: any thread. Those queue one refresh of the panel through the screen's
// UiContext. The window's state is UI-thread state; the run control, the plan index and the
// files in flight guard themselves. The monitor task holds the screen alive through
// `Parts::screen`; once the engine is done it posts the run's end; dropped with the screen,
// that end still ends the run (a stop, then the run control's `end`).

#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/activity/file_folders.h"
#include "ui/activity/in_flight.h"
#include "ui/run/open_folder.h"
#include "ui/run/run_control.h"
#include "ui/run/taskbar_progress.h"
#include "ui/state/screen_look.h"
#include "ui/state/screen_state.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/catalog.h"
#include "worker/copying/run_events.h"
#include "worker/planning/shared_walk.h"

namespace pixhaul::ui {

struct ActivityPanel;
struct FooterView;
struct FormView;
struct RunLog;
class hoverLayer;
struct RunOutcome;

class RunFlow {
  public:
    // What the flow works on, all owned by the screen, and the screen's part around a run.
    struct Parts {
        FormView* form = nullptr;           // the run's job
        FooterView* footer = nullptr;       // the start/stop button
        ActivityPanel* activity = nullptr;  // status, progress and the log's rows
        RunLog* log = nullptr;              // the run's lines
        hoverLayer* hover = nullptr;        // an open tip closes on a press
        std::unique_ptr<TaskbarProgress> taskbar;
        const std::string* destBase = nullptr;  // where copies land; empty: no home folder
        // How often a run that waits for its filespace looks again (Services).
        const std::chrono::milliseconds* filespaceRecheck = nullptr;
        FolderOpener openFolder;                           // shows it after a run that copied files
        std::function<void(std::function<void()>)> spawn;  // starts the monitor task
        UiContext ui;                                      // where that task posts
        std::weak_ptr<const void> screen;        // kept alive by the monitor while a run goes
        WindowState* state = nullptr;            // the window's state: runs begin and end there
        std::function<ScreenResults()> results;  // what else decides whether a run may start
        std::function<std::string()> mountRoot;
        std::function<void(const QStringList&)> setSummary;
        // The run found the filespace gone, or back while it waited: the header and the form
        // follow.
        std::function<void()> lostFilespace;
        std::function<void()> foundFilespace;
        // The close flow: each report shown, and the run's end before the idle look.
        std::function<void(const worker::Progress&)> reported;
        std::function<void()> ended;
        // The preview's walk of the filespace where it serves this job (the same job, fresh
        // or still walking), for the run to take up instead of walking again; may be empty.
        std::function<std::shared_ptr<worker::SharedWalk>(const worker::Config&)> previewWalk;
    };

    void wire(Parts parts);

    // The start/stop button: stops the run under way (paused or not), else starts one.
    void tapped();
    // The pause button: holds the run (the files in flight stop at their next chunk and keep
    // their ".part"; the time left stands still), or lets a held run go on. Ignored without
    // a run under way.
    void togglePause();
    // Starts a run from the form; presses the current state does not allow are ignored.
    void start();
    // "Try again": a run of just the files the last run left (failed, or never tried when it
    // stopped responding), into the same destination; ignored when there are none or a run
    // may not start.
    void retryFailed();
    // The files the last run left for a try again (in plan order).
    const std::vector<worker::PlannedCopy>& lastLeft() const { return lastLeft_; }
    // A run begins or ends in the window: the window's state takes it, and the look follows
    // (form off, Stop button, the stopping warning; or the idle look). A run's end during
    // stop-and-quit leaves the stopping look.
    void setRunning(bool on);
    // The warning beside the stop button as a run begins: one file being copied.
    void showStopWarning();
    void setStatus(const std::string& message, const std::string& colorName);
    // A run's end in the panel: its sentence (also the log's last line unless it completed),
    // "Open folder" where the destination holds copies, the try-again button where files
    // failed or the filespace stopped answering, with the number it copies.
    void showEnd(const RunOutcome& outcome);
    // From the run's monitor task, any thread: a report; a log line, with the plan index of
    // the file it is about (worker::kNoFile: none); planning's progress; the plan; a planned
    // file begins or ends.
    void showProgress(const worker::Progress& report);
    // The run waits for its filespace, gone after `atLoss` (the Waiting state, the header not
    // connected, the status saying so), and goes on once it is back; UI thread, posted by
    // the monitor task.
    void showWaiting(const worker::Progress& atLoss);
    void showBack();
    void appendLog(const std::string& text, std::int64_t file = worker::kNoFile);
    void showPlanning(std::int64_t planned, std::int64_t found);
    void notePlan(const std::vector<worker::PlannedCopy>& files);
    void noteCopying(std::int64_t index, bool copying);
    void clearLog();
    // Shows the newest report (in the panel, on the taskbar and in an open close
    // confirmation) and the log lines appended since the last refresh.
    void refreshPanel();

    // A run is under way: from the press until its end is shown, or, while stop-and-quit
    // waits, until it has ended.
    bool running() {
        const ScreenState now = parts_.state->now();
        return runUnderWay(now) || (now == ScreenState::Quitting && control_.active());
    }
    runControl& control() { return control_; }

  private:
    void begin(worker::Config job, std::vector<worker::PlannedCopy> onlyFiles,
               std::shared_ptr<worker::SharedWalk> walk = nullptr);
    // The monitor task: follows the run's events until its end, then posts the end.
    void startMonitor(RunHandle run, std::string destBase);
    // One event of the run, on the monitor task.
    void take(worker::RunEvent event);
    void finish(const RunOutcome& outcome, const RunHandle& run);
    // The panel, the taskbar and an open close confirmation follow a pause or its end.
    void showPaused(bool paused);
    // The newest bar value on the taskbar button, in the run's mood.
    void showTaskbar();
    // The files being copied in the panel, and the stop warning in their number.
    void showInFlight();
    // Asks for one refresh of the panel; requests made while one is queued are covered by it.
    void queuePanelRefresh();

    Parts parts_;
    runControl control_;
    PlanIndex planIndex_;        // the current run's files, for the folders of its log lines
    InFlightFiles inFlight_;     // the current run's files being copied right now
    std::size_t warnedFor_ = 0;  // files in flight the stop warning was last worded for
    std::weak_ptr<worker::RunJob> job_;  // the run under way, for the pause button
    // The taskbar's last value: thousandths of the bar, of `taskbarTotal_` (0: not known).
    std::int64_t taskbarDone_ = 0, taskbarTotal_ = 0;
    bool taskbarFailed_ = false;
    // Where the run's filespace went away, while the run waits for it to come back.
    std::optional<worker::Progress> lostAt_;
    worker::Config lastJob_;                     // the job of the last run started
    std::vector<worker::PlannedCopy> lastLeft_;  // what that run left for a try again
};

}  // namespace pixhaul::ui
