// Where the shared hover card opens for a tip: a pure function of the tip's rectangle and
// the sizes of the root and the card, so the placement rules are tested without widgets.
// Thread-safety: pure, callable from any thread.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace pixhaul::ui {

// Width every card is given before its height is measured.
inline constexpr qreal kCardWidth = 300;
// Smallest distance between the card and the root's edges.
inline constexpr qreal kCardMargin = 8;
// How far the card's left edge starts to the left of the tip's left edge.
inline constexpr qreal kCardLeftShift = 12;
// Vertical gap between the tip and the card.
inline constexpr qreal kCardGap = 6;

// Top-left corner of a card of size `card` for a tip occupying `tip`, both relative to the
// root's top-left corner. The card opens below the tip unless it would cross the bottom
// margin, then above; it is then clamped inside the margins, the top and left margins
// winning when the root is too small for the card.
QPointF cardPosition(const QRectF& tip, const QSizeF& root, const QSizeF& card);

}  // namespace pixhaul::ui
