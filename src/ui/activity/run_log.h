#pragma once
// RunLog: the lines of the current run's log, each stamped with its local arrival time. The
// run's monitor task appends, a new run clears, and the log list reads them whenever it
// draws a row; the log keeps no widget.
//
// Thread-safety: every member may be called from any thread. `logMu` is a leaf lock held only
// around the lines, never while a widget is touched. The lines are a deque: an append never
// moves the lines already there, so the monitor task holds the lock for a moment only and
// the window, which reads under it, never waits on it for long.

#include <cstddef>
#include <deque>
#include <string>

#include "worker/base/mutex.h"

namespace pixhaul::ui {

// One line of the run log: local arrival time as HH:MM:SS and the engine's text; for a line
// about one file, the folders it comes from and goes to and its SKU folder (empty otherwise).
struct logLine {
    std::string ts;
    std::string msg;
    std::string from;
    std::string to;
    std::string sku;
};

struct RunLog {
    // Appends `text` stamped with the current local time, with the file's folders if any.
    void append(const std::string& text, const std::string& from = {}, const std::string& to = {},
                const std::string& sku = {});
    void clear();
    std::size_t size() const;

    mutable worker::Mutex logMu;
    std::deque<logLine> logLines GUARDED_BY(logMu);
};

}  // namespace pixhaul::ui
