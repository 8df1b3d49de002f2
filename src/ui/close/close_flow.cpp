#include "ui/close/close_flow.h"

#include <QWidget>
#include <chrono>
#include <utility>

#include "ui/close/close_confirm.h"
#include "ui/close/close_intercept.h"
#include "ui/close/close_message.h"
#include "ui/run/run_control.h"
#include "ui/widgets/rich_text.h"

namespace pixhaul::ui {
namespace {

// How long "Stop and quit" waits for the run to remove its unfinished file and end.
constexpr std::chrono::milliseconds kQuitWait{5000};

}  // namespace

void CloseFlow::wire(Parts parts) { parts_ = std::move(parts); }

void CloseFlow::requested() {
    assertUiThread();
    if (quitting()) return;
    const ScreenState now = parts_.state->now();
    const CloseChoice choice =
        closeDecision(runUnderWay(now), parts_.run->lastReport(), now == ScreenState::Paused);
    if (choice.ask) {
        showConfirm(choice.message);
        return;
    }
    parts_.state->take(ScreenEvent::WindowClosed);
    closeWindow();
}

void CloseFlow::showConfirm(const QString& message) {
    assertUiThread();
    if (confirm_ != nullptr) return;  // the open one already shows the current counts

    // The dialog's actions may run late; the flow lives as long as the screen does.
    const std::weak_ptr<const void> screen = parts_.screen;
    CloseDialog* dlg = newCloseDialog(parts_.window, message, [this, screen] {
        if (const std::shared_ptr<const void> live = screen.lock()) stopAndQuit();
    });
    closeConfirm* confirm = dlg->confirm();

    // Hidden for whatever reason: forget this confirmation, unless a newer one has taken its
    // place, then whatever the dialog did on closing before.
    std::function<void()> previous = dlg->onClosed();
    dlg->setOnClosed([this, screen, confirm, dlg, previous = std::move(previous)] {
        if (const std::shared_ptr<const void> live = screen.lock()) {
            if (confirm_ == confirm) confirm_ = nullptr;
        }
        if (previous) previous();
        dlg->deleteLater();
    });

    confirm_ = confirm;
    dlg->show();
}

void CloseFlow::updateMessage(const worker::Progress& report) {
    assertUiThread();
    if (confirm_ != nullptr)
        confirm_->msg->setSegments(
            {{closeMessage(report, parts_.state->now() == ScreenState::Paused),
              QStringLiteral("pixhaul-muted")}});
}

void CloseFlow::hideConfirm() {
    assertUiThread();
    if (confirm_ != nullptr) confirm_->dlg->hide();
}

void CloseFlow::runEnded() {
    // During stop-and-quit the dialog is already gone and the window follows.
    if (confirm_ != nullptr && !quitting()) hideConfirm();
}

void CloseFlow::stopAndQuit() {
    assertUiThread();
    if (!parts_.state->take(ScreenEvent::QuitBegan)) return;  // "Stopping…" follows
    // The stop is asked at the click, not when the waiting thread first runs: on a busy
    // machine that could be late enough for more files to land.
    parts_.run->stop();
    // The window closes whether the run ended or the time ran out.
    parts_.spawn([this, screen = parts_.screen.lock()] {
        parts_.run->stopAndWait(kQuitWait);
        parts_.ui.post([this, screen] { closeWindow(); });
    });
}

void CloseFlow::closeWindow() { CloseIntercept::closeNow(parts_.window); }

}  // namespace pixhaul::ui
