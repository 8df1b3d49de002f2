#pragma once
// Everything a run tells, as typed records in one queue, in the order it happened: planning's
// progress, the plan, a log line (with the plan index of the file it is about, when it is
// about one), a file begun and how it ended, progress counts, the files in flight tuned,
// paused and resumed, and last the end with its RunResult. One reader follows the queue
// (RunJob::next).
//
// Bounded: a sender waits while `room` events are queued, so a slow reader holds back the
// run, as a full log always did. A progress report replaces one still queued right before
// it, so a burst of reports costs one slot. Events told under a lock of the run (a file
// begun, on its copying thread) never wait: at most one per copying thread passes the bound.
//
// Without a queue (a tap, for a run followed on its caller's thread, run_job.h's Run) each
// event is handed over on the thread that tells it, as it is told: those of the outlet one at
// a time (run_outlet.h), a file begun beside them.
//
// Thread-safety: send and tell from any thread; next from the one reader; `mu_` is a leaf lock.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/mutex.h"
#include "worker/copying/run.h"

namespace pixhaul::worker {

// A line's `file` when it is about no one file of the plan.
inline constexpr std::int64_t kNoFile = -1;

// SKU folders planned of those found so far.
struct PlanningProgress {
    std::int64_t planned = 0;
    std::int64_t found = 0;
};
// The plan once it is made, before the "Copying" line: the files the other events name by
// their index in it. Shared with the copy phase, which copies from the same list: a plan of
// many files is held once.
struct PlanMade {
    std::shared_ptr<const std::vector<PlannedCopy>> files;
};
struct LogLine {
    std::string text;
    std::int64_t file = kNoFile;  // the plan index of the file the line is about
};
// Begun: the file's source is open and its ".part" is next. Then one of the others: landed
// (copied), already there, failed (stalled too), let go (stopped before it was complete, or
// put back in the queue while the run waits for the filespace: it begins again later).
// A file already there, or whose source never opened, tells only how it ended.
enum class FileStep { Begun, Landed, AlreadyThere, Failed, LetGo };
struct FileEvent {
    std::int64_t index = 0;
    FileStep step = FileStep::Begun;
};
// A tuned run's number of files in flight, when the copy phase begins and whenever it changes.
struct TransfersTuned {
    int files = 0;
};
// The run holds (RunJob::pause) and goes on (RunJob::resume).
struct Paused {};
struct Resumed {};
// The filespace went away mid-copy: the files in flight went back to the queue, and the run
// waits for it, looking again every RunOptions::filespaceRecheck; `counts` are the run's when
// it went. Then, unless the run is stopped first, FilespaceBack: the run goes on.
struct FilespaceLost {
    Progress counts;
};
struct FilespaceBack {};
// The last event of every run.
struct RunEnded {
    RunResult result;
};

using RunEvent =
    std::variant<PlanningProgress, PlanMade, LogLine, FileEvent, Progress, TransfersTuned, Paused,
                 Resumed, FilespaceLost, FilespaceBack, RunEnded>;

// The events of one run queued for its reader.
class RunEvents {
  public:
    using Tap = std::function<void(RunEvent& event)>;

    // A queue of `room` events (at least one).
    explicit RunEvents(std::size_t room) : room_(std::max<std::size_t>(room, 1)) {}
    // No queue: every event goes to `tap` as it is told.
    explicit RunEvents(Tap tap) : room_(1), tap_(std::move(tap)) {}
    RunEvents(const RunEvents&) = delete;
    RunEvents& operator=(const RunEvents&) = delete;

    // Queues `event`, waiting while the queue is full; dropped once the queue is closed.
    void send(RunEvent event);
    // Queues `event` at once, whatever the room.
    void tell(RunEvent event);
    // The next event, waiting for one; nothing once the queue is closed and drained.
    std::optional<RunEvent> next();
    // No event is queued after this; senders waiting give up.
    void close();

  private:
    const std::size_t room_;
    const Tap tap_;
    void pushLocked(RunEvent event) REQUIRES(mu_);

    Mutex mu_;
    // Woken only when it matters: the reader when the queue was empty, a sender when it was full.
    std::condition_variable arrived_;
    std::condition_variable roomMade_;
    std::deque<RunEvent> queued_ GUARDED_BY(mu_);
    bool closed_ GUARDED_BY(mu_) = false;
};

}  // namespace pixhaul::worker
