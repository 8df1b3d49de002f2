/*
 * Turns key presses into clicks on existing buttons, so a key runs whatever the button's clicked
 * signal is connected to, after one shared check of the button's state.
 */
#include "ui/app/run_keys.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace pixhaul::ui {
namespace {

void press(QPushButton* button) {
    // click() ignores a disabled button by itself but still fires on a hidden one, so the
    // visibility test is what keeps Ctrl+P quiet while the pause button is not shown.
    if (button->isEnabled() && button->isVisible()) button->click();
}

}  // namespace

void installRunKeys(QWidget* window, QPushButton* runBtn, QLineEdit* sku) {
    QPointer<QPushButton> button = runBtn;
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        // The window owns the shortcut, but the button is the receiver, so the connection ends
        // with the button.
        QObject::connect(shortcut, &QShortcut::activated, runBtn, [button] {
            if (button) press(button);
        });
    }
    // A null field leaves just the two shortcuts.
    if (sku != nullptr)
        QObject::connect(sku, &QLineEdit::returnPressed, runBtn, [button] {
            if (button) press(button);
        });
}

void installPauseKey(QWidget* window, QPushButton* pauseBtn) {
    QPointer<QPushButton> button = pauseBtn;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, pauseBtn, [button] {
        if (button) press(button);
    });
}

}  // namespace pixhaul::ui
