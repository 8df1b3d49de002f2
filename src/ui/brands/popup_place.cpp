/*
 * Places the pop-up vertically by comparing the room below and above the field, then fits it
 * sideways independently.
 */
#include "ui/brands/popup_place.h"

#include <algorithm>

namespace pixhaul::ui {

QRect popupPlacement(const QRect& field, int width, int wantedHeight, const QRect& workArea) {
    const int areaTop = workArea.top() + kPopupMargin;
    const int areaBottom = workArea.top() + workArea.height() - kPopupMargin;  // exclusive
    const int belowTop = field.top() + field.height() + kPopupGap;
    const int aboveBottom = field.top() - kPopupGap;  // exclusive
    const int roomBelow = std::max(0, areaBottom - belowTop);
    const int roomAbove = std::max(0, aboveBottom - areaTop);

    int top = belowTop;
    int height = wantedHeight;
    if (wantedHeight > roomBelow) {
        if (wantedHeight <= roomAbove) {
            // With a work area from 0 to 600 and a field at 500, 30 high, 56 is free below and 486
            // above, so a wanted 300 opens at 194.
            top = aboveBottom - wantedHeight;
        } else if (roomAbove > roomBelow) {
            height = roomAbove;
            top = areaTop;
        } else {
            height = roomBelow;
        }
    }

    const int areaLeft = workArea.left() + kPopupMargin;
    const int areaRight = workArea.left() + workArea.width() - kPopupMargin;  // exclusive
    int left = std::min(field.left(), areaRight - width);
    // Applied last, so a pop-up wider than the area keeps its left edge inside and overruns on the
    // right.
    left = std::max(left, areaLeft);
    return {left, top, width, height};
}

}  // namespace pixhaul::ui
