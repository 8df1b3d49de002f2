/*
 * Keeps one process-wide atomic count, raised and lowered by TaskMark, and reads it.
 */
#include "ui/widgets/background_tasks.h"

namespace pixhaul::ui {

std::atomic<int>& detail::backgroundTaskCount() {
    static std::atomic<int> count{0};
    return count;
}

int runningBackgroundTasks() { return detail::backgroundTaskCount().load(); }

}  // namespace pixhaul::ui
