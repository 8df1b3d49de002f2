#pragma once
// The application record `app`: the composition root of the window. `newApp` builds it and
// the screen; `BuildUI` adds the close intercept and starts the first filespace check.
//
// Each band keeps its widgets and state in a record of its own (header, form, footer,
// activity panel, run log) and is changed through that record's operations. What spans
// bands is a flow, an object of its own that newApp wires to the bands and to the other
// flows: the filespace check (`check`), copy runs (`run`) and the close of the window
// (`close`). The record itself keeps the window's state (`state`: one value, which the
// flows change by the events they take, and whose every change the record shows), the
// form's enabling and the keyboard focus.
//
// Lifetime: the record is shared. The screen's root widget keeps it alive (appOf finds it
// again), and background tasks that outlive the window hold their own reference, so the
// record is never freed under a task. The widget pointers are valid while the window lives.
//
// Threads (the rule is in ui/widgets/ui_thread.h): every operation runs on the UI thread,
// and debug builds assert it where widgets change, except the few marked "any thread" or
// "background tasks only". The window's state and the drive state are UI-thread state: no
// lock, no atomic. Background tasks touch no widget: each hands its result to the screen as one
// closure posted through `ui` at five places, all in the flows: the end of a check, the
// panel's refresh during a run, the end of a run, a preview's count, and the close after
// stop-and-quit. The seam drops whatever is still queued once the screen is gone. The set-once
// fields are only read after newApp.
//
// Locks: only the records a background thread really shares have one, a worker::Mutex whose
// fields are declared GUARDED_BY it (`grep -rn GUARDED_BY src/ui` lists them); each is a
// leaf lock, held only around its own fields.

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
#include "ui/check/check_flow.h"
#include "ui/close/close_flow.h"
#include "ui/footer/footer_view.h"
#include "ui/form/form_view.h"
#include "ui/header/header_view.h"
#include "ui/run/run_flow.h"
#include "ui/state/screen_state.h"
#include "ui/widgets/focus_keeper.h"
#include "ui/widgets/ui_thread.h"

class QMainWindow;
class QWidget;

namespace pixhaul::ui {

class hoverLayer;

struct app : std::enable_shared_from_this<app> {
    // Wires the check flow to the record's own bands, services and context.
    app();
    app(const app&) = delete;
    app& operator=(const app&) = delete;

    // The window and the hover-tip layer shared by every info icon.
    QMainWindow* win = nullptr;
    hoverLayer* hover = nullptr;

    // Set once by newApp, read-only afterwards.
    Services services;  // the probes, tasks, taskbar, folder opener and destination
    UiContext ui;       // where background tasks post to the screen

    // The four bands, top to bottom, and the run log the activity panel shows.
    HeaderView header;
    FormView form;
    FooterView footer;
    ActivityPanel activity;
    RunLog log;

    // The flows, wired by newApp: filespace checks, the drive state, availability and the
    // summary sentence (ui/check); copy runs (ui/run); the close request, its confirmation
    // and stop-and-quit (ui/close).
    CheckFlow check;
    RunFlow run;
    CloseFlow close;

    // The window's state (ui/state/screen_state.h); the flows take its events, and each
    // change shows through showState: the look of the state before gives way to the look
    // of the new one (ui/state/screen_look.h).
    WindowState state;
    void showState(ScreenState before, ScreenState now);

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
