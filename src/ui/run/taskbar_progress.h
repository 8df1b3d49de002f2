#pragma once
// The run's progress on the window's taskbar button: normal while copying, the error state
// once files have failed, the paused state while the user holds the run, nothing while idle.
// Windows shows it through the shell's taskbar interface (taskbar_progress_windows.cpp); elsewhere
// there is nothing to show and the progress is a no-op (taskbar_progress_other.cpp). The run flow
// calls it on the UI thread as the run starts, reports and ends.
//
// Thread-safety: UI thread only.

#include <cstdint>
#include <memory>

class QWidget;

namespace pixhaul::ui {

// How the button shows the run. Paused wins over Failed: it is what the run is doing now.
enum class TaskbarMood { Normal, Failed, Paused };

class TaskbarProgress {
  public:
    virtual ~TaskbarProgress() = default;
    // `total` 0: the amount is not known yet (the run is still looking for files).
    virtual void showProgress(std::int64_t done, std::int64_t total, TaskbarMood mood) = 0;
    // Idle: nothing on the button.
    virtual void clear() = 0;
};

// The progress for `window`'s taskbar button on this platform.
std::unique_ptr<TaskbarProgress> newTaskbarProgress(QWidget* window);

}  // namespace pixhaul::ui
