/*
 * Describes a QComboBox to assistive technology as an expandable box with a value and read-only
 * text. The factory attaches a SelectAccessible to the box, and value() is the one source that the
 * text functions read from. A spoken value lives as a dynamic property on the box itself:
 * setSpokenValue writes it and value() reads it back, so neither needs to hold a pointer to the
 * other.
 */
#include "ui/widgets/select_access.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QVariant>
#include <algorithm>

namespace pixhaul::ui {
namespace {

constexpr const char* kSpokenValue = "pixhaulSpokenValue";

// Qt asks with the object's own class name first and then with those of its base classes, so
// subclasses of QComboBox can arrive here too. Null lets Qt go on looking.
QAccessibleInterface* selectFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox"))
        return new SelectAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

}  // namespace

SelectAccessible::SelectAccessible(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox* SelectAccessible::box() const { return static_cast<QComboBox*>(widget()); }

QString SelectAccessible::value() const {
    const QVariant spoken = box()->property(kSpokenValue);
    if (spoken.isValid() && !spoken.toString().isEmpty()) return spoken.toString();
    // Without a current index the value is empty, even when an editable box holds typed text.
    return box()->currentIndex() >= 0 ? box()->currentText() : QString();
}

QString SelectAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return value();
    return QAccessibleWidget::text(t);
}

QAccessible::State SelectAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = isOpen();
    // Derived from expanded so that exactly one of the two is set.
    s.collapsed = !s.expanded;
    s.hasPopup = true;
    return s;
}

bool SelectAccessible::isOpen() const {
    const QAbstractItemView* view = box()->view();
    return view != nullptr && view->isVisible();
}

QStringList SelectAccessible::actionNames() const { return {pressAction(), showMenuAction()}; }

void SelectAccessible::doAction(const QString& action) {
    // Both actions open the list and neither closes it; other action names are ignored.
    if (action == pressAction() || action == showMenuAction()) box()->showPopup();
}

void* SelectAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The text interface is a second base class with its own address inside the object, so the
    // cast must happen before the pointer becomes void.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void SelectAccessible::selection(int, int* start, int* end) const {
    *start = 0;
    *end = 0;
}

QString SelectAccessible::text(int start, int end) const {
    const QString all = value();
    start = std::clamp(start, 0, int(all.size()));
    // A negative end means the end of the text, and an end before start is raised to start. For
    // "2025", (1, -1) gives "025" and (3, 1) gives an empty string.
    end = std::clamp(end < 0 ? int(all.size()) : end, start, int(all.size()));
    return all.mid(start, end - start);
}

int SelectAccessible::characterCount() const { return int(value().size()); }

QString SelectAccessible::attributes(int, int* start, int* end) const {
    *start = 0;
    *end = characterCount();
    return {};
}

void installSelectAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(selectFactory);
        return true;
    }();
    (void)installed;
}

void setSpokenValue(QComboBox* box, const QString& value) {
    if (box->property(kSpokenValue).toString() == value) return;
    box->setProperty(kSpokenValue, value);
    // The property is already stored by now, so a screen reader started later still gets it
    // through value().
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(box, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace pixhaul::ui
