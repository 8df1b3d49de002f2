// Fixed boxes, insets, the grid and the two-ended bar.
#include <algorithm>

#include "ui/layouts/geometry.h"
#include "ui/layouts/geometry_detail.h"

namespace pixhaul::ui {

using detail::centred;
using detail::largestGrow;
using detail::largestHeightAt;
using detail::largestMin;
using detail::placedAt;

namespace {

// The width a fixedLayout gives its children in a cell of the given width.
float fixedChildWidth(const fixedLayout& box, LayoutChildren children, float cellWidth) {
    // There are three cases: zero stretches the children across the cell, a positive width is used
    // as it is, and a negative one means the widest minimum among the children. Both layout and
    // minHeightForWidth come through here, so heights are measured at the width the children get.
    if (box.w == 0) return cellWidth;
    return box.w > 0 ? box.w : largestMin(children).w;
}

// The height of a fixedLayout whose children are the given width wide.
float fixedHeightAt(const fixedLayout& box, LayoutChildren children, float childWidth) {
    return box.h > 0 ? box.h : largestHeightAt(children, childWidth);
}

int columnCount(const gridLayout& grid) { return std::max(1, grid.cols); }

}  // namespace

LayoutSize fixedLayout::size(LayoutChildren children) const {
    const LayoutSize m = largestMin(children);
    return {w > 0 ? w : m.w, h > 0 ? h : m.h};
}

Placements fixedLayout::layout(LayoutChildren children, LayoutSize cell) const {
    const float childW = fixedChildWidth(*this, children, cell.w);
    const float childH = fixedHeightAt(*this, children, childW);
    // The offset is negative when the box is taller than the cell: a 40-high box in a 30-high cell
    // starts at y = -5 and overhangs both edges equally.
    return Placements(children.size(), placedAt(0, centred(cell.h, childH), childW, childH));
}

LayoutSize fixedLayout::minSize(LayoutChildren children) const { return size(children); }

float fixedLayout::minHeightForWidth(LayoutChildren children, float width) const {
    return fixedHeightAt(*this, children, fixedChildWidth(*this, children, width));
}

Placements insetLayout::layout(LayoutChildren children, LayoutSize cell) const {
    // Negative insets widen the rectangle: with left and right at -4, a 100-wide cell gives x = -4
    // and a width of 108.
    return Placements(children.size(),
                      placedAt(left, top, cell.w - left - right, cell.h - top - bottom));
}

LayoutSize insetLayout::minSize(LayoutChildren children) const {
    const LayoutSize m = largestMin(children);
    // Insets keep their sign here, so large negative ones could take the sum below zero; the clamp
    // keeps the size valid.
    return {std::max(0.0f, left + m.w + right), std::max(0.0f, top + m.h + bottom)};
}

float insetLayout::minHeightForWidth(LayoutChildren children, float width) const {
    return std::max(0.0f, top + largestHeightAt(children, width - left - right) + bottom);
}

float insetLayout::growth(LayoutChildren children) const { return largestGrow(children); }

Placements gridLayout::layout(LayoutChildren children, LayoutSize cell) const {
    const int n = columnCount(*this);
    // n columns have n - 1 gaps: a cell 320 wide with 3 columns and gx 10 gives (320 - 20) / 3 =
    // 100 per column, so child 4 lands in column 1, row 1, at x = 110. columnCount keeps n at 1 or
    // more, which the divisions need.
    const float cellW = (cell.w - static_cast<float>(n - 1) * gx) / static_cast<float>(n);
    Placements out(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto column = static_cast<float>(i % static_cast<std::size_t>(n));
        const auto row = static_cast<float>(i / static_cast<std::size_t>(n));
        out[i] = placedAt((cellW + gx) * column, (rowH + gy) * row, cellW, rowH);
    }
    return out;
}

LayoutSize gridLayout::minSize(LayoutChildren children) const {
    const int n = columnCount(*this);
    // Rounds up so that a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    const auto rows = static_cast<int>((children.size() + static_cast<std::size_t>(n) - 1) /
                                       static_cast<std::size_t>(n));
    const float width =
        largestMin(children).w * static_cast<float>(n) + gx * static_cast<float>(n - 1);
    // With no children there are 0 rows, and the clamp stops the gap term from turning negative.
    const float height =
        rowH * static_cast<float>(rows) + gy * static_cast<float>(std::max(0, rows - 1));
    return {width, height};
}

float gridLayout::minHeightForWidth(LayoutChildren children, float) const {
    return minSize(children).h;
}

Placements edgesLayout::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    // Unless both ends are there nothing is placed, and a lone child keeps its old geometry.
    if (children.size() < 2) return out;
    const LayoutSize l = children[0].min;
    const LayoutSize r = children[1].min;
    out[0] = placedAt(margin, centred(cell.h, l.h), l.w, l.h);
    out[1] = placedAt(cell.w - margin - r.w, centred(cell.h, r.h), r.w, r.h);
    return out;
}

LayoutSize edgesLayout::minSize(LayoutChildren children) const {
    const LayoutSize l = children.size() > 0 ? children[0].min : LayoutSize{};
    const LayoutSize r = children.size() > 1 ? children[1].min : LayoutSize{};
    return {margin + margin + l.w + r.w + kMinGap, std::max({height, l.h, r.h})};
}

float edgesLayout::minHeightForWidth(LayoutChildren children, float) const {
    return minSize(children).h;
}

}  // namespace pixhaul::ui
