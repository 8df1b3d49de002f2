/*
 * Places the card one axis at a time, taking the preferred spot first and clamping it afterwards.
 */
#include "ui/hover/card_position.h"

#include <algorithm>

namespace pixhaul::ui {

namespace {

qreal cardX(const QRectF& tip, const QSizeF& root, const QSizeF& card) {
    qreal x = tip.left() - kCardLeftShift;
    x = std::min(x, root.width() - kCardMargin - card.width());
    return std::max(x, kCardMargin);
}

qreal cardY(const QRectF& tip, const QSizeF& root, const QSizeF& card) {
    qreal y = tip.top() + tip.height() + kCardGap;
    if (y + card.height() > root.height() - kCardMargin) {
        // With a root 600 high, a tip at 550 of height 20 and a card of 100, 576 + 100 passes 592,
        // so y becomes 444.
        y = tip.top() - card.height() - kCardGap;
    }
    y = std::min(y, root.height() - kCardMargin - card.height());
    return std::max(y, kCardMargin);
}

}  // namespace

QPointF cardPosition(const QRectF& tip, const QSizeF& root, const QSizeF& card) {
    return {cardX(tip, root, card), cardY(tip, root, card)};
}

}  // namespace pixhaul::ui
