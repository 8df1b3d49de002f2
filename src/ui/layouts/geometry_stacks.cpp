// Overlay, stack, page and the two stacking layouts.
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

// Height of a column of the visible children, each as tall as heightOf says, with gaps.
template <class HeightOf>
float columnHeight(LayoutChildren children, float gap, HeightOf heightOf) {
    float h = 0;
    int visible = 0;
    for (const LayoutChild& child : children) {
        if (!child.visible) continue;
        h += heightOf(child);
        ++visible;
    }
    // Gaps go between visible children only: heights 20 and 30 with gap 8 give 58, and a single
    // visible child gets no gap.
    return visible >= 2 ? h + gap * static_cast<float>(visible - 1) : h;
}

// Index of the last visible child, or -1.
std::ptrdiff_t lastVisible(LayoutChildren children) {
    // Counts down in a signed type, since an unsigned index would wrap at 0 instead of ending the
    // loop.
    for (auto i = static_cast<std::ptrdiff_t>(children.size()) - 1; i >= 0; --i)
        if (children[static_cast<std::size_t>(i)].visible) return i;
    return -1;
}

// The widths an hstack gives its visible children in a row of the given width.
std::vector<float> rowWidths(const hstack& row, LayoutChildren children, float width) {
    // Hidden children keep their slot, with width 0, so the result can be indexed like children.
    std::vector<float> widths(children.size(), 0);
    const std::ptrdiff_t last = lastVisible(children);
    float x = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].visible) continue;
        float w = children[i].min.w;
        // x is where this child starts, gaps included, so it takes what is left of the row: at x =
        // 108 in a 300-wide row it gets 192. In a row that is too narrow it still keeps its
        // minimum width.
        if (row.fillLast && static_cast<std::ptrdiff_t>(i) == last) w = std::max(w, width - x);
        widths[i] = w;
        x += w + row.gap;
    }
    return widths;
}

}  // namespace

Placements overlayLayout::layout(LayoutChildren children, LayoutSize) const {
    // Default placements have placed == false, so the children stay where their owner put them.
    return Placements(children.size());
}

LayoutSize overlayLayout::minSize(LayoutChildren) const { return {}; }

float overlayLayout::minHeightForWidth(LayoutChildren, float) const { return 0; }

Placements StackLayout::layout(LayoutChildren children, LayoutSize cell) const {
    // Hidden children get the rectangle as well, although minSize leaves them out.
    return Placements(children.size(), placedAt(0, 0, cell.w, cell.h));
}

LayoutSize StackLayout::minSize(LayoutChildren children) const {
    LayoutSize m;
    for (const LayoutChild& child : children) {
        if (!child.visible) continue;
        m.w = std::max(m.w, child.min.w);
        m.h = std::max(m.h, child.min.h);
    }
    return m;
}

float StackLayout::minHeightForWidth(LayoutChildren children, float width) const {
    float h = 0;
    for (const LayoutChild& child : children)
        if (child.visible) h = std::max(h, child.minHeightAt(width));
    return h;
}

float StackLayout::growth(LayoutChildren children) const { return largestGrow(children); }

Placements pageLayout::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    if (children.size() < 3) return out;
    const float t = children[0].minHeightAt(cell.w);
    float b = children[2].minHeightAt(cell.w);
    float middle = std::max(0.0f, cell.h - t - b);
    // Only a growing bottom under a scrolling middle changes the split. In a cell 600 high with a
    // top of 50 and a bottom minimum of 100, middle is first 450; content 300 high cuts it to 300
    // and the bottom grows to 250. Content 800 high leaves middle at 450 and the bottom at 100, so
    // the middle scrolls.
    if (children[2].grow > 0 && children[1].contentHeightForWidth) {
        middle = std::min(middle, std::max(0.0f, children[1].contentHeightForWidth(cell.w)));
        // Works from the middle as just cut, so it has to come after that step; the max keeps the
        // bottom from falling below its minimum height.
        b = std::max(b, cell.h - t - middle);
    }
    out[0] = placedAt(0, 0, cell.w, t);
    out[1] = placedAt(0, t, cell.w, middle);
    out[2] = placedAt(0, cell.h - b, cell.w, b);
    return out;
}

LayoutSize pageLayout::minSize(LayoutChildren children) const {
    LayoutSize m;
    for (const LayoutChild& child : children) {
        m.w = std::max(m.w, child.min.w);
        m.h += child.min.h;
    }
    return m;
}

float pageLayout::minHeightForWidth(LayoutChildren children, float width) const {
    float h = 0;
    for (const LayoutChild& child : children) h += child.minHeightAt(width);
    return h;
}

Placements vstack::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    float grows = 0;
    for (const LayoutChild& child : children)
        if (child.visible) grows += std::max(0.0f, child.grow);
    // The minimum already includes the gaps, so spare is what is left after both. It is 0 when the
    // cell is too short; the children then run past its end and do not shrink.
    const float spare =
        grows > 0 ? std::max(0.0f, cell.h - minHeightForWidth(children, cell.w)) : 0.0f;
    float y = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].visible) continue;
        float h = children[i].minHeightAt(cell.w);
        // A child with grow above 0 makes grows positive, so this never divides by zero. A spare
        // of 80 shared between grow 1 and grow 3 gives 20 and 60.
        if (children[i].grow > 0) h += spare * children[i].grow / grows;
        out[i] = placedAt(0, y, cell.w, h);
        y += h + gap;
    }
    return out;
}

float vstack::growth(LayoutChildren children) const { return largestGrow(children); }

float readableColumn::widthIn(float cellWidth) const {
    // A maxWidth of 0 or less means no limit.
    return maxWidth > 0 ? std::min(cellWidth, maxWidth) : cellWidth;
}

Placements readableColumn::layout(LayoutChildren children, LayoutSize cell) const {
    return Placements(children.size(), placedAt(0, 0, widthIn(cell.w), cell.h));
}

LayoutSize readableColumn::minSize(LayoutChildren children) const { return largestMin(children); }

float readableColumn::minHeightForWidth(LayoutChildren children, float width) const {
    return largestHeightAt(children, widthIn(width));
}

float readableColumn::growth(LayoutChildren children) const { return largestGrow(children); }

LayoutSize vstack::minSize(LayoutChildren children) const {
    float w = 0;
    for (const LayoutChild& child : children)
        if (child.visible) w = std::max(w, child.min.w);
    return {w, columnHeight(children, gap, [](const LayoutChild& c) { return c.min.h; })};
}

float vstack::minHeightForWidth(LayoutChildren children, float width) const {
    return columnHeight(children, gap,
                        [width](const LayoutChild& c) { return c.minHeightAt(width); });
}

Placements hstack::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    const std::vector<float> widths = rowWidths(*this, children, cell.w);
    float x = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].visible) continue;
        const float w = widths[i];
        // Capped at the cell, so a child that is too tall fills the row from y = 0 and does not
        // overhang it.
        const float h = std::min(children[i].minHeightAt(w), cell.h);
        out[i] = placedAt(x, centred(cell.h, h), w, h);
        x += w + gap;
    }
    return out;
}

LayoutSize hstack::minSize(LayoutChildren children) const {
    LayoutSize m;
    int visible = 0;
    for (const LayoutChild& child : children) {
        if (!child.visible) continue;
        m.w += child.min.w;
        m.h = std::max(m.h, child.min.h);
        ++visible;
    }
    if (visible >= 2) m.w += gap * static_cast<float>(visible - 1);
    return m;
}

float hstack::minHeightForWidth(LayoutChildren children, float width) const {
    // Takes the widths from the same helper as layout, so a wrapped last child under fillLast is
    // measured at its stretched width.
    const std::vector<float> widths = rowWidths(*this, children, width);
    float h = 0;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].visible) h = std::max(h, children[i].minHeightAt(widths[i]));
    return h;
}

}  // namespace pixhaul::ui
