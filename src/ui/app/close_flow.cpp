// The record's side of the close flow: the close request, the confirmation it may open,
// keeping that confirmation's count current, and stop-and-quit with its bounded wait.
#include <QMainWindow>
#include <chrono>
#include <memory>

#include "ui/app/app.h"
#include "ui/quit/close_confirm.h"
#include "ui/quit/close_message.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

// How long "Stop and quit" waits for the run to remove its unfinished file and end.
constexpr std::chrono::milliseconds kQuitWait{5000};

}  // namespace

void app::closeRequested() {
    assertUiThread();
    if (quitting) return;
    const runControl::CountPair counts = run.counts();
    const CloseChoice choice =
        closeDecision(running, counts.copied, counts.total, counts.doneBytes, counts.totalBytes);
    if (choice.ask) {
        showCloseConfirm(choice.message);
        return;
    }
    closed = true;
    closeWindow();
}

void app::showCloseConfirm(const QString& message) {
    assertUiThread();
    if (closeDlg != nullptr) return;  // the open one already shows the current counts

    const std::weak_ptr<app> self = weak_from_this();
    CloseDialog* dlg = newCloseDialog(win, message, [self] {
        if (const std::shared_ptr<app> a = self.lock()) a->stopAndQuit();
    });
    closeConfirm* confirm = dlg->confirm();

    // Hidden for whatever reason: forget this confirmation, unless a newer one has taken its
    // place, then whatever the dialog did on closing before.
    std::function<void()> previous = dlg->onClosed();
    dlg->setOnClosed([self, confirm, dlg, previous = std::move(previous)] {
        if (const std::shared_ptr<app> a = self.lock()) {
            if (a->closeDlg == confirm) a->closeDlg = nullptr;
        }
        if (previous) previous();
        dlg->deleteLater();
    });

    closeDlg = confirm;
    dlg->show();
}

void app::updateCloseMessage(const worker::Progress& report) {
    assertUiThread();
    if (closeConfirm* confirm = closeDlg)
        confirm->msg->SetText(
            closeMessage(report.DoneFiles, report.TotalFiles, report.DoneBytes, report.TotalBytes));
}

void app::hideCloseConfirm() {
    assertUiThread();
    if (closeConfirm* confirm = closeDlg) confirm->dlg->hide();
}

void app::stopAndQuit() {
    assertUiThread();
    quitting = true;
    footer.showStopping();
    // The window closes whether the run ended or the time ran out.
    services.spawn([self = shared_from_this()] {
        self->run.stopAndWait(kQuitWait);
        self->ui.post([self] { self->closeWindow(); });
    });
}

}  // namespace pixhaul::ui
