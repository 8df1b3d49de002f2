/*
 * Makes Return and Enter click the focused, enabled QPushButton through one event filter on the
 * application. The first installReturnPress() call creates the filter, so the QApplication must
 * exist by then; later calls add no second one.
 */
#include "ui/widgets/return_press.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace pixhaul::ui {
namespace {

// Enter on the keypad carries KeypadModifier, so that flag is masked out; Ctrl+Return still does
// not count.
bool isReturn(const QKeyEvent* key) {
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

class ReturnPress final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->hasFocus() || !button->isEnabled()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isReturn(key)) return false;
        // A held key presses once, as Space does.
        if (!key->isAutoRepeat()) button->animateClick();
        // Repeats are consumed too, so they do not travel on to the button's parents.
        event->accept();
        return true;
    }
};

}  // namespace

void installReturnPress() {
    static ReturnPress* filter = [] {
        auto* f = new ReturnPress(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

}  // namespace pixhaul::ui
