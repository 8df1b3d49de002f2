/*
 * Shows a fraction as a filled rectangle lying over a full-width track. SetValue brings the input
 * into 0 to 1 and stores it, and layoutRects turns it and the current size into geometry for the
 * two child rectangles, which do the painting. A resize runs the same step, so the fill keeps its
 * share of the width.
 */
#include "ui/widgets/thin_bar.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/themed_rect.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

namespace {

constexpr float kBarRadius = 4;

// Widget geometry is whole units; round each edge so neighbouring edges stay consistent.
QRect toWidgetRect(const QRectF& r) {
    // Rounding the width by itself could move the right edge: 0.4 to 2.6 becomes 0 to 3, while its
    // width of 2.2 would round to 2.
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    const int right = static_cast<int>(std::lround(r.right()));
    const int bottom = static_cast<int>(std::lround(r.bottom()));
    return {left, top, right - left, bottom - top};
}

}  // namespace

ThinBarGeometry placeThinBar(const QSizeF& cell, double value) {
    const qreal y = (cell.height() - kThinBarHeight) * 0.5;
    // A value of 0.25 in a cell 200 wide gives a fill of 50.
    const qreal fillWidth = static_cast<float>(value) * cell.width();
    return {QRectF(0, y, cell.width(), kThinBarHeight), QRectF(0, y, fillWidth, kThinBarHeight)};
}

// A child created later is stacked above its siblings, so the track has to come before the fill or
// it would cover it.
thinBar::thinBar(QWidget* parent)
    : QWidget(parent),
      track_(newRect(QStringLiteral("pixhaul-field"), QString(), kBarRadius, this)),
      fill_(newRect(QStringLiteral("primary"), QString(), kBarRadius, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layoutRects();
}

void thinBar::SetValue(double value) {
    assertUiThread();
    // NaN fails both comparisons of std::clamp's contract, so it counts as nothing done.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    // Compared after clamping, so 1.5 following 1.0 moves nothing.
    if (clamped == value_) return;
    value_ = clamped;
    layoutRects();
}

QSize thinBar::minimumSizeHint() const { return {0, static_cast<int>(kThinBarHeight)}; }

QSize thinBar::sizeHint() const { return minimumSizeHint(); }

void thinBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRects();
}

void thinBar::layoutRects() {
    const ThinBarGeometry geometry = placeThinBar(QSizeF(size()), value_);
    track_->setGeometry(toWidgetRect(geometry.track));
    fill_->setGeometry(toWidgetRect(geometry.fill));
}

thinBar* newThinBar(QWidget* parent) { return new thinBar(parent); }

}  // namespace pixhaul::ui
