#pragma once
// The monitor task of a copy run and the panel's refresh during it. The monitor follows the
// engine (run/follow_run.h), handing each log line and progress report to appendLog and
// showProgress, which queue one refresh of the panel for the UI thread; once the engine is
// done it posts the run's end to the UI thread: the final status, a lost connection in the
// header, the close confirmation hidden, the idle look, and the destination folder opened
// after an uncancelled run that copied files. Whatever happens, the run then ends: its
// cancel operation is called, then `end` of the run control.
//
// Thread-safety: startMonitor is called on the UI thread by start; queuePanelRefresh from
// any thread; refreshPanel on the UI thread.

#include <memory>

#include "ui/run/run_control.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {

struct app;

void startMonitor(std::shared_ptr<app> a, RunHandle run, worker::Config job);

// Asks for one refresh of the panel; requests made while one is queued are covered by it.
void queuePanelRefresh(const std::shared_ptr<app>& a);
// Shows the newest progress report (in the panel and an open close confirmation) and the
// log lines appended since the last refresh.
void refreshPanel(app& a);

}  // namespace pixhaul::ui
