#pragma once
// The application record: the one object that holds the window together. It owns the
// pointers to every widget later code changes, the filespace state and availability cache,
// the run log and the run handle. `newApp` builds the record and the screen inside a main
// window; `BuildUI` adds the close intercept and starts the first filespace check.
//
// Lifetime: the record is shared. The screen's root widget keeps it alive (appOf finds it
// again), and background tasks that outlive the window hold their own reference, so the
// record is never freed under a task. The widget pointers are valid while the window lives.
//
// Thread-safety: build and wire it on the UI thread. Afterwards the fields follow the
// groups below: those "guarded by" a mutex are read and written only under it; the atomics
// may be read from any thread; the set-once fields are only read after newApp. Lock order:
// stateMu is the outer lock; driveMu, availMu, logMu and run.mu are leaf locks, never held
// while stateMu is being taken. Widgets are changed on the UI thread (or through
// runOnOwnerThread).

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/app_drive_types.h"
#include "ui/app_run_types.h"
#include "ui/drive/check_result.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;
class QMainWindow;
class QPushButton;
class QWidget;

namespace pixhaul::ui {

class brandPicker;
class closeConfirm;
class hoverLayer;
class hoverTip;
class richText;
class themedRect;
class themedText;
class thinBar;
class panelFeed;
class runStatusText;

// The ticked categories as categoryKeys reads them: keys and labels, in table order.
struct chosenCategories {
    std::vector<std::string> keys;
    std::vector<std::string> labels;
};

struct summaryResult;

struct app : std::enable_shared_from_this<app> {
    // 1-2: the window and the hover-tip layer shared by every info icon.
    QMainWindow* win = nullptr;
    hoverLayer* hover = nullptr;

    // 3-6: check and run state.
    std::mutex stateMu;  // outer lock: start and end of checks and runs, close requests
    std::mutex driveMu;  // leaf lock
    ui::driveState drive = driveChecking;  // guarded by driveMu
    std::string scanRoot;              // guarded by driveMu

    // 7-11: set once by newApp, read-only afterwards (checksOn: UI thread only).
    std::string destBase;  // empty when the home folder is unknown
    ui::probe probe;
    std::chrono::milliseconds checkTimeout{3000};
    std::function<void(std::function<void()>)> spawn;  // starts a background task
    bool checksOn = false;

    // 12-16: availability of brands and product types per year.
    std::atomic<bool> checking{false};
    std::mutex availMu;                                             // leaf lock
    std::map<std::string, yearAvail> cache;                         // guarded by availMu
    std::uint64_t epoch = 0;                                        // guarded by availMu
    std::map<std::string, std::shared_ptr<pendingCheck>> inflight;  // guarded by availMu

    // 17-20: header.
    themedRect* statusDot = nullptr;
    themedText* statusText = nullptr;
    hoverTip* statusTip = nullptr;
    QPushButton* refreshBtn = nullptr;

    // 21-31: selection form.
    QList<themedText*> formLabels;
    QComboBox* year = nullptr;
    brandPicker* brands = nullptr;
    QComboBox* product = nullptr;
    QList<QCheckBox*> categories;  // one per row of Categories, in order
    QComboBox* format = nullptr;
    themedText* formatTag = nullptr;
    QButtonGroup* versions = nullptr;  // "Newest version" / "Published only"
    QLineEdit* sku = nullptr;
    QCheckBox* family = nullptr;
    QCheckBox* flatten = nullptr;

    // 32-34: footer.
    QPushButton* runBtn = nullptr;
    richText* summary = nullptr;
    QWidget* summaryDest = nullptr;

    // 35-41: activity panel.
    thinBar* bar = nullptr;
    runStatusText* runStatus = nullptr;
    themedText* count = nullptr;
    themedText* failedText = nullptr;
    QWidget* idleText = nullptr;
    QWidget* logBox = nullptr;
    QListView* logList = nullptr;

    // 42-43: the run log.
    std::mutex logMu;               // leaf lock
    std::vector<logLine> logLines;  // guarded by logMu
    // Progress and log refreshes of the current run waiting for the UI thread (set once by
    // buildActivity; src/ui/run).
    std::shared_ptr<panelFeed> feed;

    // 44-48: run and close state.
    std::atomic<bool> running{false};
    runControl run;
    std::atomic<closeConfirm*> closeDlg{nullptr};
    std::atomic<bool> quitting{false};
    std::atomic<bool> closed{false};

    // Filespace checks and the drive status (src/ui/drive). UI thread unless noted; a method
    // ending in Locked expects stateMu held and returns the work to start after releasing it.
    // Drive state and scan root under driveMu, and the header's status indicator.
    void setDrive(ui::driveState state, const std::string& root);
    ui::driveState driveState();  // any thread
    std::string mountRoot();      // any thread
    // Start-up's check; Refresh (drops the cache first); a new year without a usable entry.
    void startCheck();
    void refresh();
    void yearChanged();
    std::function<void()> startCheckLocked();
    void spawnCheck(std::function<void()> work);  // any thread
    // On the check's task: waits for the year's scan, then ends the check on the UI thread.
    void finishCheck(const std::string& checkYear, std::uint64_t startEpoch);
    // Blocks until the year's scan, shared with every other waiter for it, has ended.
    // Background tasks only.
    checkOutcome await(const std::string& year);
    // The cache's entry for the selected year; pushing it into the brands and product types.
    cachedAvail availability();
    void applyAvailability();
    void refreshProductTypes();
    // The year select's current text, empty when there is none.
    std::string selectedYear() const;

    // The selection form (src/ui/form), UI thread. labelCell makes a row label, adds it to
    // formLabels and puts `tip` after it; info makes an info icon on the hover layer.
    QWidget* labelCell(const QString& label, QWidget* tip = nullptr);
    hoverTip* info(const QString& title, const QString& text);
    // The form's choices as catalogue keys: ticked categories; the product type key (empty
    // when none matches); the format key ("all" when none matches or nothing is chosen).
    chosenCategories categoryKeys() const;
    std::string productKey() const;
    std::string formatKey() const;
    // Enables or disables every input of the form and the Refresh button and greys the row
    // labels and the file type tag. Any thread: widget work runs on the UI thread, in order.
    void setFormEnabled(bool on);

    // The summary sentence beside the start button (src/ui/summary). summaryParts reads the
    // form (UI thread). setSummary shows parts, even ones muted and odd ones in the
    // foreground colour; refreshSummary redraws the sentence from the form, shows the
    // destination line and enables the start button exactly when a run could start;
    // updateSummary does that unless a run or a check is under way. The last three may be
    // called from any thread: their widget work runs on the UI thread, in order.
    summaryResult summaryParts();
    void setSummary(const QStringList& parts);
    void refreshSummary();
    void updateSummary();
    // The close flow (src/ui/quit). closeRequested: the window's close request, UI thread;
    // closes at once with no run under way, else asks through showCloseConfirm (UI thread,
    // stateMu held; does nothing while a confirmation is open). updateCloseMessage and
    // hideCloseConfirm may be called from any thread: the dialog work runs on the UI thread,
    // in order. stopAndQuit: UI thread; cancels the run and closes the window once it has
    // ended, or after 5 seconds.
    void closeRequested();
    void showCloseConfirm(const QString& message);
    void updateCloseMessage(std::int64_t copied, std::int64_t total);
    void hideCloseConfirm();
    void stopAndQuit();
    // Closes the window past the close intercept; UI thread.
    void closeWindow();

    // Copy runs (src/ui/run). runTapped, start, setRunning, setStatus and clearLog: UI
    // thread (start takes stateMu; setStatus and setRunning(false) expect it held when a run
    // ends). showProgress and appendLog: the run's monitor task; their widget work is batched
    // onto the UI thread, in order. destPhrase: any thread.
    void runTapped();
    void start();
    void setRunning(bool on);
    void setStatus(const std::string& message, const std::string& colorName);
    void showProgress(std::int64_t done, std::int64_t total, std::int64_t failed,
                      std::int64_t doneBytes, std::int64_t totalBytes);
    void appendLog(const std::string& text);
    void clearLog();
    std::string destPhrase() const;

    // Screen blocks, built in this order by newApp (each replaced by its screen code).
    QWidget* buildFooter();
    QWidget* buildActivity();
    QWidget* buildForm();
    QWidget* buildHeader();
};

// The record and the screen's root widget, as newApp builds them.
struct newAppResult {
    std::shared_ptr<app> a;
    QWidget* root = nullptr;
};

// Builds the record and the screen for `win`: footer, activity panel, form and header (in
// that order), the page, the hover layer above it; the header shows the checking state.
// Checks stay off. The root is not yet the window's content.
newAppResult newApp(QMainWindow* win);

// newApp, then the close intercept, then checks on and the first check started. Returns the
// root that becomes the window's content. `beforeFirstCheck` (may be empty) sees the record
// just before checks are allowed: tests inject their probes there.
QWidget* BuildUI(QMainWindow* win, const std::function<void(app&)>& beforeFirstCheck = {});

// The record behind a root built by newApp (or the window holding it), or nullptr.
std::shared_ptr<app> appOf(const QWidget* rootOrWindow);

}  // namespace pixhaul::ui
