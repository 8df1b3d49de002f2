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
class themedRect;
class themedText;
class thinBar;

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
    QWidget* summary = nullptr;  // rich text
    QWidget* summaryDest = nullptr;

    // 35-41: activity panel.
    thinBar* bar = nullptr;
    QWidget* runStatus = nullptr;  // rich text
    themedText* count = nullptr;
    themedText* failedText = nullptr;
    QWidget* idleText = nullptr;
    QWidget* logBox = nullptr;
    QListView* logList = nullptr;

    // 42-43: the run log.
    std::mutex logMu;               // leaf lock
    std::vector<logLine> logLines;  // guarded by logMu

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

    // Form and summary hooks the checks call (stand-ins until the form and summary exist).
    void setFormEnabled(bool on);
    void refreshSummary();
    void updateSummary();
    // The window's close request, on the UI thread (replaced by the close flow).
    void closeRequested();
    // Closes the window past the close intercept; UI thread.
    void closeWindow();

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
