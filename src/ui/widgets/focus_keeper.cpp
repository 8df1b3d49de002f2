#include "ui/widgets/focus_keeper.h"

#include <QApplication>

namespace pixhaul::ui {
namespace {

// The widget with the keyboard focus if it lies in `window`, else nullptr.
QWidget* focusIn(const QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || window == nullptr || focus->window() != window->window())
        return nullptr;
    return focus;
}

}  // namespace

void FocusKeeper::leaving(const QWidget* window) {
    // A second greying while one is on keeps the first focus.
    if (hadFocus_) return;
    held_ = focusIn(window);
    hadFocus_ = held_ != nullptr;
}

void FocusKeeper::settled(const QWidget* window) {
    if (hadFocus_) movedTo_ = focusIn(window);
}

void FocusKeeper::restore() {
    const bool wanted = hadFocus_;
    hadFocus_ = false;
    QWidget* held = held_.data();
    const QWidget* movedTo = movedTo_.data();
    held_ = nullptr;
    movedTo_ = nullptr;
    if (!wanted || held == nullptr || !held->isEnabled() || !held->isVisible()) return;
    if (QApplication::focusWidget() != movedTo) return;  // the user chose another place
    held->setFocus(Qt::OtherFocusReason);
}

}  // namespace pixhaul::ui
