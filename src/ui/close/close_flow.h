#pragma once
// The close flow: the window's close request, the confirmation it may open during a run,
// keeping that confirmation's count current, and stop-and-quit with its bounded wait.
//
// The flow owns the open confirmation; stop-and-quit's start and the window's close are
// events it takes on the window's state (ui/state), which the other flows read. `app` wires
// it to the window, the run control and the screen's services once, before the window can
// be closed.
//
// Threads (the rule is in ui/widgets/ui_thread.h): every operation runs on the UI thread.
// Stop-and-quit's wait runs on a background task, which holds the screen alive through
// `Parts::screen` and posts the close back through the screen's UiContext.

#include <QString>
#include <functional>
#include <memory>

#include "ui/state/screen_state.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/catalog.h"

class QWidget;

namespace pixhaul::ui {

class closeConfirm;
class runControl;

class CloseFlow {
  public:
    // What the flow works on, all owned by the screen.
    struct Parts {
        QWidget* window = nullptr;     // the main window, which the flow closes
        runControl* run = nullptr;     // the counts asked about; stopped by stop-and-quit
        WindowState* state = nullptr;  // the window's state: whether a run is under way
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
    bool quitting() const { return parts_.state->now() == ScreenState::Quitting; }
    // The flow has closed the window.
    bool closed() const { return parts_.state->now() == ScreenState::Closed; }

  private:
    Parts parts_;
    closeConfirm* confirm_ = nullptr;
};

}  // namespace pixhaul::ui
