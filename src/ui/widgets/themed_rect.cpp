/*
 * Paints a rounded rectangle from two theme colour names and reports a set minimum size to
 * layouts. The setters for colours and radius schedule a repaint, while the minimum size goes to
 * the parent layout, since painting does not use it. The names are turned into colours in
 * paintEvent, so a repaint is enough to pick up different theme colours.
 */
#include "ui/widgets/themed_rect.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "ui/theme/theme.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

namespace {

// Half the outline width: the stroke is centred on a rectangle inset by this much, so it
// covers exactly the outermost unit of the widget.
constexpr qreal kHalfStroke = 0.5;

}  // namespace

themedRect::themedRect(QWidget* parent) : QWidget(parent) {}

void themedRect::setFill(const QString& colorName) {
    assertUiThread();
    if (colorName == fill_) return;
    fill_ = colorName;
    update();
}

void themedRect::setStroke(const QString& colorName) {
    assertUiThread();
    if (colorName == stroke_) return;
    stroke_ = colorName;
    update();
}

void themedRect::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    update();
}

void themedRect::setMinSize(const QSizeF& minSize) {
    if (minSize == minSize_) return;
    minSize_ = minSize;
    updateGeometry();
}

QSize themedRect::minimumSizeHint() const {
    // Rounded up so the whole-unit hint is not smaller than the size asked for: 10.2 becomes 11.
    return {static_cast<int>(std::ceil(minSize_.width())),
            static_cast<int>(std::ceil(minSize_.height()))};
}

QSize themedRect::sizeHint() const { return minimumSizeHint(); }

void themedRect::paintEvent(QPaintEvent*) {
    if (fill_.isEmpty() && stroke_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill_.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(themeColor(this, fill_)));
    QRectF shape = QRectF(rect());
    if (stroke_.isEmpty()) {
        painter.setPen(Qt::NoPen);
    } else {
        painter.setPen(QPen(themeColor(this, stroke_), 2 * kHalfStroke));
        // A pen is centred on its path, so without the inset half of it would fall outside the
        // widget and be clipped. A 10 x 6 widget gets a 9 x 5 shape at 0.5, whose left stroke
        // covers 0 to 1.
        shape.adjust(kHalfStroke, kHalfStroke, -kHalfStroke, -kHalfStroke);
    }
    painter.drawRoundedRect(shape, radius_, radius_);
}

themedRect* newRect(const QString& fillName, const QString& strokeName, float radius,
                    QWidget* parent) {
    // With a parent, Qt deletes the rectangle together with it; with a null parent the caller owns
    // it.
    auto* rect = new themedRect(parent);
    rect->setFill(fillName);
    rect->setStroke(strokeName);
    rect->setRadius(radius);
    return rect;
}

}  // namespace pixhaul::ui
