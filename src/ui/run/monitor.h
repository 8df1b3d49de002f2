#pragma once
// The monitor task of a copy run. It starts the engine task (which calls Run), passes the
// engine's log lines and progress reports to the panel as they come, and once the engine is
// done finishes the run in the window on the UI thread: the final status, a lost
// connection in the header, the close confirmation hidden, the idle look, and the
// destination folder opened after an uncancelled run that copied files. Whatever happens,
// the run then ends: its cancel operation is called, then `end` of the run control.
//
// Thread-safety: startMonitor is called on the UI thread, under stateMu, by start.

#include <functional>
#include <memory>
#include <stop_token>

#include "ui/app_run_types.h"
#include "worker/catalog.h"

namespace pixhaul::ui {

struct app;

// The controls of one run: its cancel operation, the token it cancels and its ticket.
struct runHandle {
    std::function<void()> cancel;
    std::stop_source stop;
    runTicket ticket;
};

void startMonitor(std::shared_ptr<app> a, runHandle run, worker::Config job);

}  // namespace pixhaul::ui
