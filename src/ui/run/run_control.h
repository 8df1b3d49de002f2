#pragma once
// runControl: the handle through which the current copy run is stopped and waited for,
// with its last progress report; and RunHandle, what the window keeps of one run.
//
// Two runs can overlap by a moment: the start button works again as soon as a run's end is
// shown in the window, before that run has finished its own bookkeeping. So `begin` hands
// out a ticket for the run it starts, and `end` with an older ticket only releases that
// run's waiters; it never drops the newer run's cancel operation or `done` signal.
//
// Thread-safety: runControl guards its fields with its own leaf mutex `mu`; every member
// may be called from any thread. A RunTicket may be ended and waited for from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

#include "worker/base/catalog.h"
#include "worker/base/mutex.h"
#include "worker/copying/run_job.h"

namespace pixhaul::ui {

// The `done` signal of one run: ready once the run has ended.
class RunTicket {
  public:
    // Marks the run ended and wakes every waiter; later calls change nothing.
    void end();
    bool ended() const;
    // Waits up to `limit` for the end; true when it came.
    bool waitFor(std::chrono::milliseconds limit) const;

  private:
    std::promise<void> end_;
    std::shared_future<void> done_ = end_.get_future().share();
    std::atomic<bool> endedOnce_{false};
};

// Cancel and wait handle of the current run, with its last progress report.
class runControl {
  public:
    // Makes `cancel` the current run's cancel operation, with a fresh `done`; no report yet.
    std::shared_ptr<RunTicket> begin(std::function<void()> cancel);
    // Ends the run's ticket. Clears the current run only when `run` is still current.
    void end(const std::shared_ptr<RunTicket>& run);
    void setReport(const worker::Progress& report);
    worker::Progress lastReport();
    // Cancels the current run, if any (the cancel operation runs while holding mu).
    void stop();
    // Cancels the current run and waits up to `limit` for it to end. True when no run was
    // under way or it ended in time.
    bool stopAndWait(std::chrono::milliseconds limit);
    // Whether a run has begun and not yet ended.
    bool active();

  private:
    worker::Mutex mu;
    std::function<void()> cancel_ GUARDED_BY(mu);
    std::shared_ptr<RunTicket> done_ GUARDED_BY(mu);
    worker::Progress last_ GUARDED_BY(mu);
};

// What the window keeps of one run: the engine's handle on it and its ticket.
struct RunHandle {
    std::shared_ptr<worker::RunJob> job;
    std::shared_ptr<RunTicket> ticket;
};

}  // namespace pixhaul::ui
