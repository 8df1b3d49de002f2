#pragma once
// ActivityPanel: the band at the bottom of the window. The "Progress" row (the thin bar, or
// the run's final message in its place, wrapped whole; under it the count line, the failed
// count and the try-again and "Open folder" buttons, and while files are being
// copied a line naming them), the idle sentence shown before the first run, and the log card
// with the run log's lines, which grows with the window. During a run its progress and log
// refreshes reach the UI thread through `feed`; the bar follows the bytes, keeps its length
// whatever the count line says, and is heard by screen readers a few times a second at most;
// the count line adds the speed and the time left once they can be estimated.
//
// Thread-safety: UI thread only, except `feed`, whose own notes say what any thread may do.

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/activity/panel_feed.h"
#include "ui/activity/rate_estimate.h"
#include "worker/base/catalog.h"

class QListView;
class QPushButton;
class QWidget;

namespace pixhaul::ui {

class RunStatusText;
class themedText;
class thinBar;
struct RunLog;

struct ActivityPanel {
    // Builds the panel; the log list reads `log`, which it keeps alive. "Open folder" calls
    // `onOpenFolder`, the try-again button `onRetry`.
    QWidget* buildActivity(std::shared_ptr<const RunLog> log,
                           std::function<void()> onOpenFolder = {},
                           std::function<void()> onRetry = {});

    // A run starts: the log card instead of the idle sentence, the bar at 0 instead of the
    // last message, no failed count, "Looking for files…".
    void showRunning();
    // The try-again button may be pressed (a run may start), or shows it may not.
    void setRetryEnabled(bool on);
    // The run waits for its filespace: the count without speed or time left.
    void showWaiting();
    // A run that waited goes on: the bar in the status's place, the speed measured anew.
    void showCopyingAgain();
    // The run's final message in its colour, in the bar's place (or why it waits).
    void showStatus(const QString& message, const QString& colorName);
    // A progress report: the bar (when files are planned), the count line, the failed count.
    void showReport(const worker::Progress& report);
    // Planning's progress, while no report has come: "Looking for files… 3 of 40 SKU folders".
    void showPlanning(std::int64_t planned, std::int64_t found);
    // The files being copied right now, under the count line ("Copying big1.tif, big2.tif
    // and 6 more"); hidden when none is.
    void showInFlight(const std::vector<std::string>& names);
    // The user holds the run, or lets it go on: the count line begins "Paused · " and the
    // time left stands still meanwhile; screen readers hear the change.
    void showPaused(bool paused);
    // The run has ended: the count line keeps the last report without speed and time left,
    // and no file is being copied any more.
    void showEnded();
    // "Open folder" beside the final message, or not.
    void showOpenFolder(bool on);
    // The try-again button beside the final message, or not; `nameRetry` gives its words
    // ("Try the 3 failed files again").
    void showRetry(bool on);
    void nameRetry(const QString& words);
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
    themedText* inFlightText = nullptr;
    QWidget* idleText = nullptr;
    QWidget* logBox = nullptr;
    QListView* logList = nullptr;
    QPushButton* openFolderBtn = nullptr;
    QPushButton* retryBtn = nullptr;
    PanelFeed feed;
    // The time of a report as the estimate of speed and time left sees it; tests set their own.
    std::function<RateEstimate::Clock::time_point()> clock = [] {
        return RateEstimate::Clock::now();
    };

  private:
    // The count line and the bar's description, "Paused · " first while the run is held.
    void setCount(const std::string& text);

    QWidget* barPlace_ = nullptr;  // the bar's or the final message's line, over the count
    bool paused_ = false;
    std::string countText_;  // the count line without the pause's words
    RateEstimate rate_;
    std::optional<worker::Progress> lastReport_;
    // When screen readers were last told the bar's value, and the in-flight line last changed.
    std::optional<RateEstimate::Clock::time_point> lastTold_;
    std::optional<RateEstimate::Clock::time_point> lastInFlight_;
};

}  // namespace pixhaul::ui
