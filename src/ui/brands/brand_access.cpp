#include "ui/brands/brand_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>

#include "ui/brands/brand_popup.h"
#include "ui/brands/brand_select.h"

namespace pixhaul::ui {
namespace {

QWidget* shownPopup(const brandSelect* field) {
    QWidget* popup = field->popup.data();
    return popup != nullptr && popup->isVisible() ? popup : nullptr;
}

class BrandFieldAccessible final : public QAccessibleWidget {
  public:
    explicit BrandFieldAccessible(brandSelect* field)
        : QAccessibleWidget(field, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentTextChanged(QString)"));
    }

    brandSelect* field() const { return static_cast<brandSelect*>(widget()); }

    int childCount() const override {
        return QAccessibleWidget::childCount() + (shownPopup(field()) ? 1 : 0);
    }

    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own) return QAccessibleWidget::child(index);
        QWidget* popup = shownPopup(field());
        return index == own && popup ? QAccessible::queryAccessibleInterface(popup) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        QWidget* popup = shownPopup(field());
        if (popup && child && child->object() == popup) return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return field()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = shownPopup(field()) != nullptr;
        s.collapsed = !s.expanded;
        s.hasPopup = true;
        return s;
    }

    QStringList actionNames() const override {
        return {pressAction(), showMenuAction()};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() || action == showMenuAction()) field()->showPopup();
    }
};

class BrandPopupAccessible final : public QAccessibleWidget {
  public:
    explicit BrandPopupAccessible(BrandPopup* popup)
        : QAccessibleWidget(popup, QAccessible::Grouping) {}

    QAccessibleInterface* parent() const override {
        auto* popup = static_cast<BrandPopup*>(widget());
        if (QWidget* field = popup->field.data())
            return QAccessible::queryAccessibleInterface(field);
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* brandFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(brandSelect::staticMetaObject.className()))
        return new BrandFieldAccessible(static_cast<brandSelect*>(object));
    if (className == QLatin1String(BrandPopup::staticMetaObject.className()))
        return new BrandPopupAccessible(static_cast<BrandPopup*>(object));
    return nullptr;
}

}  // namespace

void installBrandAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(brandFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace pixhaul::ui
