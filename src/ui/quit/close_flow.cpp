// The record's side of the close flow: the close request, the confirmation it may open,
// keeping that confirmation's count current, and stop-and-quit with its bounded wait.
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <memory>

#include "ui/app.h"
#include "ui/quit/close_confirm.h"
#include "ui/quit/close_message.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

// How long "Stop and quit" waits for the run to remove its unfinished file and end.
constexpr std::chrono::milliseconds kQuitWait{5000};

// Runs `change` on the UI thread: at once there, else queued behind earlier changes.
template <typename F>
void onUiThread(F&& change) {
    runOnOwnerThread(QCoreApplication::instance(), std::forward<F>(change));
}

}  // namespace

void app::closeRequested() {
    std::unique_lock lock(stateMu);
    if (quitting) return;
    const auto [copied, total] = run.counts();
    const closeChoice choice = closeDecision(running, copied, total);
    if (choice.ask) {
        showCloseConfirm(choice.message);
        return;
    }
    closed = true;
    lock.unlock();
    closeWindow();
}

void app::showCloseConfirm(const QString& message) {
    if (closeDlg.load() != nullptr) return;  // the open one already shows the current counts

    const std::weak_ptr<app> self = weak_from_this();
    closeDialog* dlg = newCloseDialog(win, message, [self] {
        if (const std::shared_ptr<app> a = self.lock()) a->stopAndQuit();
    });
    closeConfirm* confirm = dlg->confirm();

    // Hidden for whatever reason: forget this confirmation, unless a newer one has taken its
    // place, then whatever the dialog did on closing before.
    std::function<void()> previous = dlg->onClosed();
    dlg->setOnClosed([self, confirm, dlg, previous = std::move(previous)] {
        if (const std::shared_ptr<app> a = self.lock()) {
            closeConfirm* expected = confirm;
            a->closeDlg.compare_exchange_strong(expected, nullptr);
        }
        if (previous) previous();
        dlg->deleteLater();
    });

    closeDlg.store(confirm);
    dlg->show();
}

void app::updateCloseMessage(std::int64_t copied, std::int64_t total) {
    if (closeDlg.load() == nullptr) return;
    onUiThread([self = weak_from_this(), text = closeMessage(copied, total)] {
        const std::shared_ptr<app> a = self.lock();
        if (a == nullptr) return;
        if (closeConfirm* confirm = a->closeDlg.load()) confirm->msg->SetText(text);
    });
}

void app::hideCloseConfirm() {
    onUiThread([self = weak_from_this()] {
        const std::shared_ptr<app> a = self.lock();
        if (a == nullptr) return;
        if (closeConfirm* confirm = a->closeDlg.load()) confirm->dlg->hide();
    });
}

void app::stopAndQuit() {
    {
        std::lock_guard lock(stateMu);
        quitting = true;
        if (runBtn != nullptr) {
            runBtn->setText(QStringLiteral("Stopping…"));
            runBtn->setEnabled(false);
        }
    }
    std::shared_ptr<app> self = shared_from_this();
    QPointer<QMainWindow> window = win;
    // The wait holds no lock; the window closes whether the run ended or the time ran out.
    spawn([self = std::move(self), window] {
        self->run.stopAndWait(kQuitWait);
        onUiThread([self, window] {
            if (window != nullptr) self->closeWindow();
        });
    });
}

}  // namespace pixhaul::ui
