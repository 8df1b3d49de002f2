#pragma once
// The close flow: the window's close request, the confirmation it may open during a run,
// keeping that confirmation's count current, and stop-and-quit with its bounded wait.
//
// The flow owns its state (the open confirmation and whether the window is closing); the
// other flows only read it. `app` wires it to the window, the footer, the run control and
// the screen's services once, before the window can be closed.
//
// Threads (the rule is in ui/widgets/ui_thread.h): every operation runs on the UI thread.
// Stop-and-quit's wait runs on a background task, which holds the screen alive through
// `Parts::screen` and posts the close back through the screen's UiContext.

#include <QString>
#include <functional>
#include <memory>

#include "ui/widgets/ui_thread.h"
#include "worker/base/catalog.h"

class QWidget;

namespace pixhaul::ui {

class closeConfirm;
struct FooterView;
class runControl;

class CloseFlow {
  public:
    // What the flow works on, all owned by the screen.
    struct Parts {
        QWidget* window = nullptr;      // the main window, which the flow closes
        FooterView* footer = nullptr;   // shows "Stopping…" during stop-and-quit
        runControl* run = nullptr;      // the counts asked about; stopped by stop-and-quit
        std::function<bool()> running;  // whether a run is under way
        std::function<void(std::function<void()>)> spawn;  // starts the quit wait's task
        UiContext ui;                                      // where that task posts the close
        std::weak_ptr<const void> screen;  // kept alive by the quit wait while it runs
    };

    void wire(Parts parts);

    // The window's close request: closes at once with no run under way, else asks through
    // showConfirm. Ignored while stop-and-quit waits.
    void requested();
    // Opens the confirmation with `message`; does nothing while one is open.
    void showConfirm(const QString& message);
    // Keeps the open confirmation's count current with the run's last report.
    void updateMessage(const worker::Progress& report);
    void hideConfirm();
    // The run has ended: an open confirmation has nothing left to ask, unless stop-and-quit
    // is closing the window anyway.
    void runEnded();
    // Cancels the run and closes the window once it has ended, or after 5 seconds.
    void stopAndQuit();
    // Closes the window past the close intercept.
    void closeWindow();

    // The open confirmation, or nullptr.
    closeConfirm* confirm() const { return confirm_; }
    // Stop-and-quit is waiting for the run's end.
    bool quitting() const { return quitting_; }
    // The flow has closed the window.
    bool closed() const { return closed_; }
    // The window is on its way out: nothing new (a run, a check's result) may begin.
    bool ending() const { return quitting_ || closed_; }

    // Put the flow in either state without a window or a run, or take it out again: tests
    // check there what the other flows refuse while the window goes.
    void markQuitting(bool on) { quitting_ = on; }
    void markClosed(bool on) { closed_ = on; }

  private:
    Parts parts_;
    closeConfirm* confirm_ = nullptr;
    bool quitting_ = false;
    bool closed_ = false;
};

}  // namespace pixhaul::ui
