#pragma once
// Where the brand pop-up opens: a pure function of the field's rectangle, the height the
// pop-up's content wants and the screen's work area, all in global coordinates, so the rules
// are tested without a screen.
//
// Below the field when the whole pop-up fits there; else above it when it fits there; else
// on the side with more room, as tall as that room, its list scrolling. Sideways it starts at
// the field's left edge and is pushed back inside the work area.
//
// Thread-safety: pure, callable from any thread.

#include <QRect>

namespace pixhaul::ui {

// Space kept between the pop-up and the field, and between the pop-up and the work area's edge.
inline constexpr int kPopupGap = 6;
inline constexpr int kPopupMargin = 8;

QRect popupPlacement(const QRect& field, int width, int wantedHeight, const QRect& workArea);

}  // namespace pixhaul::ui
