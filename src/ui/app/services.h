#pragma once
// Services: everything the screen reaches outside itself that a test replaces, in one
// record. `realServices` gives the program's own; a test takes those, changes what it
// needs (probes over a temporary tree, a destination folder of its own, a folder opener that
// records the call, a taskbar that records the steps) and hands the record to BuildUI or
// newApp. The screen copies it once while it is built and only reads it afterwards.
//
// Thread-safety: a plain value. The copy on the record is set once by newApp and only read
// afterwards, from any thread (checks read the probes and the time-out on their own tasks).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ui/drive/drive_types.h"
#include "ui/run/open_folder.h"
#include "ui/run/taskbar_progress.h"
#include "worker/copying/run.h"

class QWidget;

namespace pixhaul::ui {

struct Services {
    // The filespace probes a check runs, and how long any one of them may take before the
    // filespace counts as not responding.
    ui::probe probe;
    std::chrono::milliseconds checkTimeout{3000};
    // How often a run whose filespace went away looks whether it is back.
    std::chrono::milliseconds filespaceRecheck = worker::kFilespaceRecheck;
    // Starts a background task (a check, a run's monitor, the quit wait); never joined.
    std::function<void(std::function<void()>)> spawn;
    // The run's progress on the window's taskbar button, made once for the window.
    std::function<std::unique_ptr<TaskbarProgress>(QWidget* window)> taskbar;
    // Shows the destination folder after a run and from the "Open folder" button.
    FolderOpener openFolder;
    // Where copies land ("<Desktop>/pix-hauled"); empty when the home folder is unknown.
    std::string destBase;
    // Today, for the years the form offers and the one it chooses first; a test sets the day.
    std::function<std::chrono::system_clock::time_point()> now;
};

// The program's own: the engine's probes at the mount point, a 3-second time-out, counted
// detached threads, this platform's taskbar, the system's file browser, the Desktop and the
// system clock.
Services realServices();

}  // namespace pixhaul::ui
