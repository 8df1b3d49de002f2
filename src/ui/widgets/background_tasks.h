#pragma once
// Detached background threads that are counted, so that the program's end can tell whether
// any still runs (a probe stuck on a stalled filespace, a run that did not stop in time).
// A process that still has such threads must not tear down Qt and the statics under them:
// the entry then ends the process at once instead (see src/app/main.cpp).
//
// Thread-safety: startDetached and runningBackgroundTasks may be called from any thread.

#include <atomic>
#include <system_error>
#include <utility>

#include "worker/base/thread.h"

namespace pixhaul::ui {

namespace detail {
std::atomic<int>& backgroundTaskCount();

// Counts one task from its start until the thread's closure is destroyed.
class TaskMark {
  public:
    TaskMark() { backgroundTaskCount().fetch_add(1); }
    TaskMark(TaskMark&& other) noexcept : counted_(std::exchange(other.counted_, false)) {}
    TaskMark(const TaskMark&) = delete;
    TaskMark& operator=(const TaskMark&) = delete;
    TaskMark& operator=(TaskMark&&) = delete;
    ~TaskMark() {
        if (counted_) backgroundTaskCount().fetch_sub(1);
    }

  private:
    bool counted_ = true;
};
}  // namespace detail

// Runs `f` on a new detached thread, counted until it returns. Throws std::system_error
// when no thread can be started, as std::thread does.
template <typename F>
void startDetached(F f) {
    const bool started =
        worker::runDetached([mark = detail::TaskMark(), f = std::move(f)]() mutable {
            // Moved out so that what it holds is gone before the mark stops counting.
            F task = std::move(f);
            task();
        });
    if (!started)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread for a background task");
}

// How many counted background threads are still running.
int runningBackgroundTasks();

}  // namespace pixhaul::ui
