#include "ui/widgets/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace pixhaul::ui {
namespace {

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

void markFocus(QWidget* widget, bool keyboard) {
    if (widget->property(kKeyboardFocus).toBool() == keyboard &&
        widget->property(kKeyboardFocus).isValid())
        return;
    widget->setProperty(kKeyboardFocus, keyboard);
    // The style sheet reads the property when the widget is polished.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

class FocusRings final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (!isModifier(static_cast<QKeyEvent*>(event)->key())) {
                    keyboard_ = true;
                    // Working with the keyboard on a control focused by a click shows its ring.
                    if (QWidget* focus = QApplication::focusWidget()) markFocus(focus, true);
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                keyboard_ = false;
                break;
            case QEvent::FocusIn:
                if (auto* widget = qobject_cast<QWidget*>(watched))
                    markFocus(widget, cameByKeyboard(static_cast<QFocusEvent*>(event)->reason()));
                break;
            default:
                break;
        }
        return false;
    }

  private:
    bool cameByKeyboard(Qt::FocusReason reason) const {
        switch (reason) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                return true;
            case Qt::MouseFocusReason:
                return false;
            default:  // handed over by the program: as the user works now
                return keyboard_;
        }
    }

    bool keyboard_ = true;  // the last input was the keyboard (none yet counts as such)
};

}  // namespace

void installFocusRings() {
    static FocusRings* filter = [] {
        auto* f = new FocusRings(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

}  // namespace pixhaul::ui
