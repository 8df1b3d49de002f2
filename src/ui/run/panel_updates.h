#pragma once
// The UI thread's side of a run's progress and log: refreshPanel shows the newest progress
// report and the lines appended since the last refresh, and scrolls the log to its end.
// queueRefresh asks for one such refresh from any thread; requests made while one is
// already queued are covered by it.
//
// Thread-safety: queueRefresh from any thread; refreshPanel on the UI thread only.

#include <memory>

namespace pixhaul::ui {

struct app;

void queueRefresh(const std::shared_ptr<app>& record);
void refreshPanel(app& a);

}  // namespace pixhaul::ui
