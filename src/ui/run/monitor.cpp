#include "ui/run/monitor.h"

#include <QApplication>
#include <QMetaObject>
#include <string>
#include <thread>
#include <utility>

#include "ui/app.h"
#include "ui/run/end_status.h"
#include "ui/run/open_folder.h"
#include "ui/run/panel_feed.h"
#include "ui/run/panel_updates.h"
#include "ui/widgets/themed_text.h"
#include "worker/channel.h"
#include "worker/run.h"

namespace pixhaul::ui {
namespace {

// What the engine task hands over: Run's two results.
struct engineResult {
    std::int64_t copied = 0;
    worker::Error err;
};

// What the monitor saw of a run.
struct runOutcome {
    engineResult result;
    std::int64_t lastTotal = 0;
    bool progressSeen = false;
    std::string lastLine;
};

// Ends the run when the finish is done with it, or dropped unrun: cancel, then end.
struct runEnder {
    std::shared_ptr<app> a;
    runHandle run;
    runEnder(std::shared_ptr<app> record, runHandle handle)
        : a(std::move(record)), run(std::move(handle)) {}
    runEnder(const runEnder&) = delete;
    runEnder& operator=(const runEnder&) = delete;
    ~runEnder() {
        run.cancel();
        a->run.end(run.ticket);
    }
};

// Runs the engine on its own task and follows it until Run has returned.
runOutcome follow(app& a, const runHandle& run, const worker::Config& job) {
    worker::Channel<std::string> log(256);
    worker::Channel<worker::Progress> progress(0);  // the engine waits until each is taken
    worker::Channel<engineResult> results(1);
    std::thread engine([&] {
        const worker::RunResult r = worker::Run(
            run.stop.get_token(), &log, [&](const worker::Progress& p) { progress.send(p); }, job);
        results.send({r.copied, r.error});
    });

    runOutcome out;
    for (;;) {
        auto got = worker::receiveAny(log, progress);
        using From = decltype(got)::From;
        if (got.from == From::First) {
            if (!got.first) break;  // Run has returned and closed its log
            out.lastLine = *got.first;
            a.appendLog(*got.first);
        } else if (got.from == From::Second && got.second) {
            const worker::Progress& p = *got.second;
            a.showProgress(p.DoneFiles, p.TotalFiles, p.Failed, p.DoneBytes, p.TotalBytes);
            out.progressSeen = true;
            out.lastTotal = p.TotalFiles;
        }
    }
    out.result = *results.receive();
    engine.join();
    return out;
}

// The run's end in the window; UI thread.
void finish(app& a, const runOutcome& o, const runHandle& run) {
    if (!a.feed->screenAlive()) return;
    refreshPanel(a);  // the last lines and report first
    {
        std::lock_guard lock(a.stateMu);
        const statusMessage m = endStatus(o.result.copied, o.result.err, o.lastTotal,
                                          o.progressSeen, o.lastLine, a.destPhrase());
        a.setStatus(m.text, m.color);
        if (!o.progressSeen) a.count->SetText(QString());
        if (o.result.err.is(worker::ErrNotConnected)) {
            a.setDrive(driveNotConnected, a.mountRoot());
            a.applyAvailability();
        }
        // No run left to confirm; during stop-and-quit the close flow owns the dialog.
        if (a.closeDlg.load() != nullptr && !a.quitting) a.hideCloseConfirm();
        a.setRunning(false);
    }
    if (o.result.copied > 0 && !run.stop.stop_requested()) openFolder(a.destBase);
}

}  // namespace

void startMonitor(std::shared_ptr<app> a, runHandle run, worker::Config job) {
    std::thread([a = std::move(a), run = std::move(run), job = std::move(job)]() mutable {
        runOutcome outcome = follow(*a, run, job);
        auto ender = std::make_shared<runEnder>(a, std::move(run));
        // The application object outlives the window, so the finish is never lost; it
        // checks that the screen is still there.
        QMetaObject::invokeMethod(
            qApp, [ender, outcome = std::move(outcome)] { finish(*ender->a, outcome, ender->run); },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace pixhaul::ui
