#pragma once
// ActivityPanel: the band at the bottom of the window. The "Progress" row (the thin bar, or
// the run's final message in its place; the count line and the failed count beside it), the
// idle sentence shown before the first run, and the log card with the run log's lines.
// During a run its progress and log refreshes reach the UI thread through `feed`.
//
// Thread-safety: UI thread only, except `feed`, whose own notes say what any thread may do.

#include <QString>
#include <memory>

#include "ui/activity/panel_feed.h"
#include "worker/catalog.h"

class QListView;
class QWidget;

namespace pixhaul::ui {

class RunStatusText;
class themedText;
class thinBar;
struct RunLog;

struct ActivityPanel {
    // Builds the panel; the log list reads `log`, which it keeps alive.
    QWidget* buildActivity(std::shared_ptr<const RunLog> log);

    // A run starts: the log card instead of the idle sentence, the bar at 0 instead of the
    // last message, no failed count, "Looking for files…".
    void showRunning();
    // The run's final message in its colour, in the bar's place.
    void showStatus(const QString& message, const QString& colorName);
    // A progress report: the bar (when files are planned), the count line, the failed count.
    void showReport(const worker::Progress& report);
    // The run ended without any progress report: the count line is emptied.
    void clearCount();
    // The list takes in the lines appended since its last look and scrolls to the newest.
    void syncLog();
    // The list forgets its rows after the log was emptied.
    void resetLog();

    thinBar* bar = nullptr;
    RunStatusText* runStatus = nullptr;
    themedText* count = nullptr;
    themedText* failedText = nullptr;
    QWidget* idleText = nullptr;
    QWidget* logBox = nullptr;
    QListView* logList = nullptr;
    PanelFeed feed;
};

}  // namespace pixhaul::ui
