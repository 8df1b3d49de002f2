/*
 * Links a brand field and its popup in Qt's accessibility tree. Once installed, the factory wraps
 * either widget in its own interface: the field's reports the popup as one extra child while it is
 * visible, and the popup's names the field as its parent, so walking down and back up agree. Both
 * look the other widget up afresh on every call, so opening or closing the popup needs no update
 * here.
 */
#include "ui/brands/brand_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>

#include "ui/brands/brand_popup.h"
#include "ui/brands/brand_select.h"
#include "ui/widgets/select_access.h"

namespace pixhaul::ui {
namespace {

QWidget* shownPopup(const brandSelect* field) {
    QWidget* popup = field->popup.data();
    return popup != nullptr && popup->isVisible() ? popup : nullptr;
}

class BrandFieldAccessible final : public SelectAccessible {
  public:
    explicit BrandFieldAccessible(brandSelect* field) : SelectAccessible(field) {}

    brandSelect* field() const { return static_cast<brandSelect*>(widget()); }

    // The popup takes the index after the field's own children: with two of those, the count is 3
    // and the popup is at 2. `child` and `indexOfChild` must keep the same numbering.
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

  protected:
    bool isOpen() const override { return shownPopup(field()) != nullptr; }
};

class BrandPopupAccessible final : public QAccessibleWidget {
  public:
    explicit BrandPopupAccessible(BrandPopup* popup)
        : QAccessibleWidget(popup, QAccessible::Grouping) {}

    QAccessibleInterface* parent() const override {
        auto* popup = static_cast<BrandPopup*>(widget());
        // A popup whose field pointer is null falls back to the parent Qt finds.
        if (QWidget* field = popup->field.data())
            return QAccessible::queryAccessibleInterface(field);
        return QAccessibleWidget::parent();
    }
};

// Null for other class names lets Qt go on looking elsewhere.
QAccessibleInterface* brandFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(brandSelect::staticMetaObject.className()))
        return new BrandFieldAccessible(static_cast<brandSelect*>(object));
    if (className == QLatin1String(BrandPopup::staticMetaObject.className()))
        return new BrandPopupAccessible(static_cast<BrandPopup*>(object));
    return nullptr;
}

}  // namespace

void installBrandAccessibility() {
    // The static's initialiser runs on the first call only, so repeated calls are harmless.
    static const bool installed = [] {
        QAccessible::installFactory(brandFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace pixhaul::ui
