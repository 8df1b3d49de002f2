#include "ui/widgets/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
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

    FocusCame came(Qt::FocusReason reason) const {
        switch (reason) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
                return tabKey_ ? FocusCame::ByKeys : FocusCame::ByProgram;
            case Qt::ShortcutFocusReason:
                return FocusCame::ByKeys;
            case Qt::MouseFocusReason:
                return FocusCame::ByPointer;
            default:
                return FocusCame::ByProgram;
        }
    }

    bool showsRing(Qt::FocusReason reason) const {
        switch (came(reason)) {
            case FocusCame::ByKeys:
                return true;
            case FocusCame::ByPointer:
                return false;
            case FocusCame::ByProgram:
                break;
        }
        return keyboard_;  // as the user works now
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                keyPressed(static_cast<QKeyEvent*>(event)->key());
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                keyboard_ = false;
                tabKey_ = false;
                break;
            case QEvent::FocusIn:
                if (auto* widget = qobject_cast<QWidget*>(watched))
                    markFocus(widget, showsRing(static_cast<QFocusEvent*>(event)->reason()));
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void keyPressed(int key) {
        if (isModifier(key)) return;
        keyboard_ = true;
        // The focus moves while the key is handled; what comes after is not the key's.
        tabKey_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if (tabKey_)
            QMetaObject::invokeMethod(
                this, [this] { tabKey_ = false; }, Qt::QueuedConnection);
        // Working with the keyboard on a control focused by a click shows its ring.
        if (QWidget* focus = QApplication::focusWidget()) markFocus(focus, true);
    }

    bool keyboard_ = true;  // the last input was the keyboard (none yet counts as such)
    bool tabKey_ = false;   // a Tab key press is being handled
};

FocusRings* rings() {
    static FocusRings* filter = [] {
        auto* f = new FocusRings(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    return filter;
}

}  // namespace

void installFocusRings() { (void)rings(); }

FocusCame focusCame(Qt::FocusReason reason) { return rings()->came(reason); }

bool focusShowsRing(Qt::FocusReason reason) { return rings()->showsRing(reason); }

}  // namespace pixhaul::ui
