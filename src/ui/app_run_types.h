#pragma once
// The run-side shapes kept in the application record: the log line and `runControl`, the
// handle through which the current copy run is stopped and waited for, with its last
// reported counts.
//
// Two runs can overlap by a moment: the start button works again as soon as a run's end is
// shown in the window, before that run has finished its own bookkeeping. So `begin` hands
// out a ticket for the run it starts, and `end` with an older ticket only releases that
// run's waiters; it never drops the newer run's cancel operation or `done` signal.
//
// Thread-safety: `runControl` guards its fields with its own leaf mutex `mu`; every member
// may be called from any thread. `logLine` is a plain value guarded by the record's `logMu`.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "worker/channel.h"

namespace pixhaul::ui {

// One line of the run log: local arrival time as HH:MM:SS and the engine's text.
struct logLine {
    std::string ts;
    std::string msg;
};

// The one-shot signal of one run: a hand-off queue that is only ever closed.
struct runSignal {
    worker::Channel<int> done{0};
};
using runTicket = std::shared_ptr<runSignal>;

// Cancel and wait handle of the current run, with its last reported counts.
class runControl {
  public:
    struct countPair {
        std::int64_t copied = 0;
        std::int64_t total = 0;
    };

    // Makes `cancel` the current run's cancel operation, with a fresh `done`; counts to 0.
    runTicket begin(std::function<void()> cancel);
    // Closes the run's `done`. Clears the current run only when `run` is still current.
    void end(const runTicket& run);
    void setCounts(std::int64_t copied, std::int64_t total);
    countPair counts();
    // Cancels the current run, if any (the cancel operation runs while holding mu).
    void stop();
    // Cancels the current run and waits up to `limit` for it to end. True when no run was
    // under way or it ended in time.
    bool stopAndWait(std::chrono::milliseconds limit);
    // Whether a run has begun and not yet ended.
    bool active();

  private:
    std::mutex mu;
    std::function<void()> cancel_;  // guarded by mu
    runTicket done_;                // guarded by mu
    std::int64_t copied_ = 0;       // guarded by mu
    std::int64_t total_ = 0;        // guarded by mu
};

}  // namespace pixhaul::ui
