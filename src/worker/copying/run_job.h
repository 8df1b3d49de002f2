#pragma once
// RunJob: one run started, and the one handle on it. Its own thread (the engine task, always
// joined) plans and copies the job; the handle stops it, pauses and resumes it, hands out what
// it tells in order (run_events.h: its last event is RunEnded, with the RunResult) and its
// result. Pausing holds the run (run_hold.h): no new call on the filespace, no file started,
// nothing given up or tuned for the time paused; copies in flight wait before their next chunk
// and keep their ".part". A stop ends a pause: the run then ends Stopped as any stopped run.
//
// Run: one run on the calling thread, its events handed over as they are told (on the run's
// own threads), for tests, benchmarks and tools that follow a run to its end.
//
// Thread-safety: stop, pause, resume and stopRequested from any thread; next and wait from one
// reader at a time. The destructor stops the run and joins its thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "worker/base/catalog.h"
#include "worker/base/channel.h"
#include "worker/copying/run.h"
#include "worker/copying/run_events.h"

namespace pixhaul::worker {

class RunHold;

// Events a run may queue before it waits for its reader: the log's 256 lines, as before.
inline constexpr std::size_t kRunEventRoom = 256;

class RunJob {
  public:
    // Starts `config` at once.
    RunJob(const Config& config, RunOptions options);
    ~RunJob();
    RunJob(const RunJob&) = delete;
    RunJob& operator=(const RunJob&) = delete;

    void stop();
    bool stopRequested() const { return stop_.stop_requested(); }
    // Each tells Paused or Resumed when it changes the run (a stopped or ended run stays).
    void pause();
    void resume();

    // The next event; nothing after RunEnded.
    std::optional<RunEvent> next() { return events_.next(); }
    // Passes over what is left to tell, joins the run's thread and returns how the run ended.
    RunResult wait();

  private:
    std::stop_source stop_;
    const std::shared_ptr<RunHold> hold_;
    RunEvents events_{kRunEventRoom};
    RunResult result_;  // written by the run's thread before it ends
    std::thread engine_;
};

using RunEventFn = std::function<void(const RunEvent& event)>;
using ProgressFn = std::function<void(const Progress&)>;

// Runs `config` to its end on the calling thread, stopped by `cancel`. Its lines go into `log`
// (may be null; closed exactly once when Run returns), its reports to `progress` and every
// event but the end to `onEvent` (either may be empty), each as it is told, on the run's
// threads: they must not wait long.
RunResult Run(std::stop_token cancel, Channel<std::string>* log, const ProgressFn& progress,
              const Config& config, const RunOptions& options = {}, const RunEventFn& onEvent = {});

}  // namespace pixhaul::worker
