#include "ui/hover/card_position.h"

#include <algorithm>

namespace pixhaul::ui {

namespace {

qreal cardX(const QRectF& tip, const QSizeF& root, const QSizeF& card) {
    qreal x = tip.left() - cardLeftShift;
    x = std::min(x, root.width() - cardMargin - card.width());
    return std::max(x, cardMargin);
}

qreal cardY(const QRectF& tip, const QSizeF& root, const QSizeF& card) {
    qreal y = tip.top() + tip.height() + cardGap;
    if (y + card.height() > root.height() - cardMargin) {
        y = tip.top() - card.height() - cardGap;
    }
    y = std::min(y, root.height() - cardMargin - card.height());
    return std::max(y, cardMargin);
}

}  // namespace

QPointF cardPosition(const QRectF& tip, const QSizeF& root, const QSizeF& card) {
    return {cardX(tip, root, card), cardY(tip, root, card)};
}

}  // namespace pixhaul::ui
