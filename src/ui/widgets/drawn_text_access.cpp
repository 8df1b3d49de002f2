/*
 * Gives screen readers a name for text that a widget paints itself. followDrawnText() stores the
 * text in a dynamic property, and the factory it installs on first use wraps widgets carrying that
 * property in an interface that reads the property anew at each request. No second copy of the
 * text is kept, so the property has to be current before a change is announced.
 */
#include "ui/widgets/drawn_text_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace pixhaul::ui {
namespace {

constexpr const char* kDrawnTextProperty = "pixhaulDrawnText";
constexpr const char* kNotificationProperty = "pixhaulNotification";

// Static text named by what the widget draws, unless the widget was given a name.
class DrawnTextAccessible final : public QAccessibleWidget {
  public:
    explicit DrawnTextAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    // Read at each request, so the flag may be set after the interface exists; an unset property
    // converts to false.
    QAccessible::Role role() const override {
        return widget()->property(kNotificationProperty).toBool() ? QAccessible::Notification
                                                                  : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->property(kDrawnTextProperty).toString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* drawnTextFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // The property's presence is the mark, so a widget with an empty text still qualifies.
    // Returning nullptr leaves other objects to Qt's remaining factories.
    if (widget == nullptr || !widget->property(kDrawnTextProperty).isValid()) return nullptr;
    return new DrawnTextAccessible(widget);
}

void installOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(drawnTextFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void speakAsNotification(QWidget* widget) { widget->setProperty(kNotificationProperty, true); }

void followDrawnText(QWidget* widget, const QString& text) {
    const QVariant before = widget->property(kDrawnTextProperty);
    // Without isValid() an empty first text would equal the missing property's empty string, and
    // the widget would never be marked.
    if (before.isValid() && before.toString() == text) return;
    installOnce();
    widget->setProperty(kDrawnTextProperty, text);
    if (!before.isValid()) return;  // the first text is no change to announce
    QAccessibleEvent changed(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace pixhaul::ui
