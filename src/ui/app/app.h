#pragma once
// The application record `app`: the composition root of the window. `newApp` builds it and
// the screen; `BuildUI` adds the close intercept and starts the first filespace check.
//
// Each band keeps its widgets and state in a record of its own (header, form, footer,
// activity panel, run log, availability cache, drive status) and is changed through that
// record's operations. The operations declared here are the ones that span bands: the
// filespace checks and the summary line. Copy runs and the close of the window are flows,
// objects of their own (`run`, `close`) that newApp wires to the bands and to each other.
//
// Lifetime: the record is shared. The screen's root widget keeps it alive (appOf finds it
// again), and background tasks that outlive the window hold their own reference, so the
// record is never freed under a task. The widget pointers are valid while the window lives.
//
// Threads (the rule is in ui/widgets/ui_thread.h): every operation runs on the UI thread,
// and debug builds assert it where widgets change, except the few marked "any thread" or
// "background tasks only". The flags and the drive state are UI-thread state: no lock, no
// atomic. Background tasks touch no widget: each hands its result to the screen as one
// closure posted through `ui` at four places: the end of a check (finishCheck), and in the
// flows the panel's refresh during a run, the end of a run, and the close after
// stop-and-quit. Qt drops whatever is still queued once the screen is gone. The
// set-once fields are only read after newApp.
//
// Locks: only the records a background thread really shares have one (availCache.availMu,
// log.logMu, activity.feed's, and the run flow's run control and plan index); each is a leaf lock,
// held only around its own fields.

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/activity/activity_panel.h"
#include "ui/activity/run_log.h"
#include "ui/app/services.h"
#include "ui/close/close_flow.h"
#include "ui/drive/availability_cache.h"
#include "ui/drive/check_result.h"
#include "ui/drive/drive_status.h"
#include "ui/drive/drive_types.h"
#include "ui/footer/footer_view.h"
#include "ui/form/form_view.h"
#include "ui/header/header_view.h"
#include "ui/run/run_flow.h"
#include "ui/summary/summary_text.h"
#include "ui/widgets/focus_keeper.h"
#include "ui/widgets/ui_thread.h"

class QMainWindow;
class QWidget;

namespace pixhaul::ui {

class hoverLayer;

struct app : std::enable_shared_from_this<app> {
    // The window and the hover-tip layer shared by every info icon.
    QMainWindow* win = nullptr;
    hoverLayer* hover = nullptr;

    // The drive state with its scan root. UI thread.
    DriveStatus filespace;

    // Set once by newApp, read-only afterwards (checksOn: UI thread only).
    Services services;  // the probes, tasks, taskbar, folder opener and destination
    UiContext ui;       // where background tasks post to the screen
    bool checksOn = false;

    // Availability of brands and product types per year; one check at a time. UI thread,
    // except the cache, which guards itself.
    bool checking = false;
    AvailabilityCache availCache;

    // The four bands, top to bottom, and the run log the activity panel shows.
    HeaderView header;
    FormView form;
    FooterView footer;
    ActivityPanel activity;
    RunLog log;

    // The flows, wired by newApp: copy runs (ui/run) and the close request, its
    // confirmation and stop-and-quit (ui/close).
    RunFlow run;
    CloseFlow close;

    // Filespace checks and the drive status (checks.cpp, availability.cpp).
    // Drive state and scan root, and the header's status indicator that shows them.
    void setDrive(ui::driveState state, const std::string& root);
    ui::driveState driveState() const;
    std::string mountRoot() const;
    // Start-up's check; Refresh (drops the cache first); a new year without a usable entry.
    void startCheck();
    void refresh();
    void yearChanged();
    // Marks the check started and returns its task, or nothing when none may start now.
    std::function<void()> beginCheck();
    void spawnCheck(std::function<void()> work);
    // On the check's task: waits for the year's scan, then posts the check's end.
    void finishCheck(const std::string& checkYear, std::uint64_t startEpoch);
    // Blocks until the year's scan, shared with every other waiter for it, has ended.
    // Background tasks only.
    CheckOutcome await(const std::string& year);
    // The cache's entry for the selected year; pushing it into the brands and product types.
    CachedAvail availability();
    void applyAvailability();
    void refreshProductTypes();

    // Enables or disables every input of the form and the header's Refresh button; the
    // keyboard focus comes back to where it was once they are enabled again.
    void setFormEnabled(bool on);
    FocusKeeper focusKeeper;  // UI thread
    // The first time the form is enabled the focus goes to Year, unless the user has put it
    // somewhere already. UI thread.
    bool startFocusGiven = false;
    void giveStartFocus();
    // The window's Tab order: the header, the form, the footer, the activity panel.
    void orderFocus();

    // The summary sentence beside the start button (summary.cpp). summaryParts reads the
    // form; setSummary shows parts, even ones muted and odd ones in the foreground colour;
    // refreshSummary redraws the sentence from the form, shows the destination line and
    // enables the start button exactly when a run could start; updateSummary does that
    // unless a run or a check is under way.
    SummaryResult summaryParts() const;
    void setSummary(const QStringList& parts);
    void refreshSummary();
    void updateSummary();
};

// The record and the screen's root widget, as newApp builds them.
struct NewAppResult {
    std::shared_ptr<app> a;
    QWidget* root = nullptr;
};

// Builds the record and the screen for `win` over `services`: footer, activity panel, form
// and header (in that order), the page, the hover layer above it; the header shows the
// checking state. Checks stay off. The root is not yet the window's content.
NewAppResult newApp(QMainWindow* win, Services services = realServices());

// newApp, then the close intercept, then checks on and the first check started. Returns the
// root that becomes the window's content. `beforeFirstCheck` (may be empty) sees the record
// just before checks are allowed: tests choose the form's starting values there.
QWidget* BuildUI(QMainWindow* win, Services services = realServices(),
                 const std::function<void(app&)>& beforeFirstCheck = {});

// The record behind a root built by newApp (or the window holding it), or nullptr.
std::shared_ptr<app> appOf(const QWidget* rootOrWindow);

}  // namespace pixhaul::ui
