#pragma once
// The close confirmation asked while a copy runs: an application-modal dialog titled "Copying is
// in progress" with the current message and two buttons, "Keep copying" and "Stop and
// quit". `closeConfirm` is what the close flow's `confirm()` gives while one is open.
//
// CloseDialog carries an on-closed action that runs whenever the dialog is hidden (a
// button, Escape, its own close control, or destruction while shown); minimising is not a
// close. Callers chain their action in front of the one already set.
//
// Thread-safety: UI thread only. The dialog and its closeConfirm are destroyed after the
// close flow has forgotten them.

#include <QDialog>
#include <QString>
#include <functional>

class QHideEvent;
class QPushButton;

namespace pixhaul::ui {

class CloseDialog;
class RichText;

class closeConfirm {
  public:
    CloseDialog* dlg = nullptr;
    RichText* msg = nullptr;  // the message, kept current by CloseFlow::updateMessage
};

class CloseDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit CloseDialog(QWidget* parent);
    ~CloseDialog() override;

    closeConfirm* confirm() { return &confirm_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* stopButton() const { return stop_; }

    const std::function<void()>& onClosed() const { return onClosed_; }
    void setOnClosed(std::function<void()> action) { onClosed_ = std::move(action); }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    friend CloseDialog* newCloseDialog(QWidget*, const QString&, std::function<void()>);
    void runOnClosed();

    closeConfirm confirm_;
    QPushButton* keep_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::function<void()> onClosed_;
};

// A new, hidden confirmation parented to `window` with the message. "Keep copying" hides
// it; "Stop and quit" hides it and then calls `onStop`.
CloseDialog* newCloseDialog(QWidget* window, const QString& message, std::function<void()> onStop);

}  // namespace pixhaul::ui
