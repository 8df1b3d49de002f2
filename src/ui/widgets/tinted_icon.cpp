/*
 * Paints a theme icon as a shape in one colour. Each paint looks up both names again, then reuses
 * the stored picture unless the icon, colour or pixel size has changed, in which case tintIcon
 * rebuilds it. tintedIcon wraps such a view in a fixed box.
 */
#include "ui/widgets/tinted_icon.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <cmath>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

QImage tintIcon(const QIcon& icon, const QColor& color, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels, and SourceIn later keeps whatever alpha it
    // finds, so clearing has to come first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size));
    // Keep the icon's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

TintedIconView::TintedIconView(const QString& iconName, const QString& colorName, QWidget* parent)
    : QWidget(parent), icon_(iconName), color_(colorName) {}

void TintedIconView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Rounded device pixels: a side of 15 at ratio 1.5 is 22.5, which becomes 23.
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    if (pixels.isEmpty()) return;
    const QIcon icon = themeIcon(this, icon_);
    const QColor color = themeColor(this, color_);
    if (tinted_.image.isNull() || tinted_.iconKey != icon.cacheKey() ||
        tinted_.color != color.rgba() || tinted_.pixels != pixels) {
        tinted_ = {icon.cacheKey(), color.rgba(), pixels, tintIcon(icon, color, pixels)};
    }
    // Set on every paint, since the ratio can change while the rounded pixel size stays the same.
    tinted_.image.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), tinted_.image);
}

QWidget* tintedIcon(const QString& iconName, const QString& colorName, int side, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TintedIconView(iconName, colorName);
    view->setFixedSize(side, side);
    layout->addWidget(view);
    box->setFixedSize(side, side);
    return box;
}

}  // namespace pixhaul::ui
