/*
 * Connects the hand-drawn bar to Qt's accessibility layer. exposeProgressBar marks a bar with a
 * dynamic property and installs a factory, which builds an interface only for marked bars. That
 * interface reads the value from the widget whenever it is asked, while tellBarValue pushes an
 * event when the whole percent moves. Expose a bar before anything queries its interface, because
 * Qt caches the one it finds first.
 */
#include "ui/activity/panel_access.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QVariant>
#include <cmath>

#include "ui/widgets/thin_bar.h"

namespace pixhaul::ui {
namespace {

constexpr const char* kExposedProperty = "pixhaulProgressBar";
constexpr const char* kToldProperty = "pixhaulToldPercent";

// Rounds to the nearest percent, so 0.454 gives 45 and 0.996 already gives 100.
int percentOf(const thinBar* bar) { return static_cast<int>(std::lround(bar->value() * 100)); }

class ProgressBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit ProgressBarAccessible(thinBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: the value interface is the second base and lies at another address
        // than `this`, which a void pointer could not correct later.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QStringLiteral("%1%").arg(percentOf(bar()));
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QStringLiteral("Progress");
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return percentOf(bar()); }
    void setCurrentValue(const QVariant&) override {}  // read only
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    // The downcast holds because the constructor accepts nothing but a thinBar.
    const thinBar* bar() const { return static_cast<const thinBar*>(widget()); }
};

QAccessibleInterface* barFactory(const QString&, QObject* object) {
    auto* bar = qobject_cast<thinBar*>(object);
    // Null lets Qt go on to its other factories, so unmarked bars and other objects keep their
    // usual interface.
    if (bar == nullptr || !bar->property(kExposedProperty).toBool()) return nullptr;
    return new ProgressBarAccessible(bar);
}

}  // namespace

void exposeProgressBar(thinBar* bar) {
    // The static's initialiser runs once, however many bars are exposed.
    static const bool installed = [] {
        QAccessible::installFactory(barFactory);
        return true;
    }();
    (void)installed;
    bar->setProperty(kExposedProperty, true);
}

void tellBarValue(thinBar* bar) {
    const int percent = percentOf(bar);
    const QVariant told = bar->property(kToldProperty);
    // An invalid property means nothing was told yet, so a first value of 0 is still sent. After
    // 0.451, a value of 0.454 is also 45 and sends nothing.
    if (told.isValid() && told.toInt() == percent) return;
    bar->setProperty(kToldProperty, percent);
    QAccessibleValueChangeEvent changed(bar, percent);
    QAccessible::updateAccessibility(&changed);
}

void announce(QWidget* widget) {
    QAccessibleEvent shown(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent named(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

}  // namespace pixhaul::ui
