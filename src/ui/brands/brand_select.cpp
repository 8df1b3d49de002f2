#include "ui/brands/brand_select.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>
#include <utility>

#include "ui/brands/brand_access.h"
#include "ui/theme/theme.h"

namespace pixhaul::ui {

namespace {

bool opensField(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:  // keypad Enter
            return true;
        default:
            return false;
    }
}

}  // namespace

brandSelect::brandSelect(QWidget* parent) : QComboBox(parent) {
    installBrandAccessibility();  // before anything asks for this field's interface
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void brandSelect::setText(const QString& text) {
    if (text.isEmpty()) {
        if (count() == 0 && currentIndex() == -1) return;
        clear();
        setCurrentIndex(-1);
        return;
    }
    if (count() == 1 && itemText(0) == text && currentIndex() == 0) return;
    // Swap the one option in place so the selection moves straight from the old text to the
    // new one through the normal selection update.
    if (count() == 0) {
        addItem(text);
    } else {
        while (count() > 1) removeItem(count() - 1);
        setItemText(0, text);
    }
    setCurrentIndex(0);
}

void brandSelect::showPopup() { tapped(); }

void brandSelect::tapped() {
    if (!isEnabled() || !onTap) return;
    onTap();
}

void brandSelect::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    tapped();
}

void brandSelect::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void brandSelect::keyPressEvent(QKeyEvent* event) {
    if (!opensField(event->key())) {
        event->ignore();
        return;
    }
    event->accept();
    if (onTap) onTap();
}

void brandSelect::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

// The one option never changes on the wheel; let the page scroll instead.
void brandSelect::wheelEvent(QWheelEvent* event) { event->ignore(); }

QRect brandSelect::textRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The label is drawn a pixel in from each side of the edit field.
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

QString brandSelect::shownText() const {
    const QString text = currentIndex() >= 0 ? currentText() : placeholderText();
    return fontMetrics().elidedText(text, Qt::ElideRight, textRect().width());
}

// The text is cut by the room it has, never by its length: the field holds every chosen
// brand and shows as many as fit.
void brandSelect::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const bool chosen = currentIndex() >= 0;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (chosen) {
        option.currentText = shownText();
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return;
    }
    // Greyed with the rest of the form while a run or a check holds it.
    painter.setPen(
        themeColor(this, isEnabled() ? QStringLiteral("placeholder") : QStringLiteral("disabled")));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
}

brandSelect* newBrandSelect(const QString& placeholder, std::function<void()> onTap) {
    auto* field = new brandSelect;
    field->setPlaceholderText(placeholder);
    field->setCurrentIndex(-1);
    field->onTap = std::move(onTap);
    return field;
}

}  // namespace pixhaul::ui
