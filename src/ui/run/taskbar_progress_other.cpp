// Platforms without a taskbar progress: nothing to show.
#include "ui/run/taskbar_progress.h"

namespace pixhaul::ui {
namespace {

class NoTaskbarProgress final : public TaskbarProgress {
  public:
    void showProgress(std::int64_t, std::int64_t, TaskbarMood) override {}
    void clear() override {}
};

}  // namespace

std::unique_ptr<TaskbarProgress> newTaskbarProgress(QWidget*) {
    return std::make_unique<NoTaskbarProgress>();
}

}  // namespace pixhaul::ui
