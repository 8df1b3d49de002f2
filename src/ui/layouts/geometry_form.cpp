// The form row and the two layouts that put a small object on top of a larger one.
#include <algorithm>

#include "ui/layouts/geometry.h"
#include "ui/layouts/geometry_detail.h"

namespace pixhaul::ui {

using detail::centred;
using detail::placedAt;

namespace {

// The third child may be absent or hidden. Both layout and fieldWidth ask here, so the field gives
// up room exactly when the trailing object is placed.
bool hasVisibleTrailing(LayoutChildren children) {
    return children.size() >= 3 && children[2].visible;
}

// The field's width in a form row of the given width.
float fieldWidth(LayoutChildren children, float width) {
    float avail = width;
    // In a 600-wide row with a 24-wide trailing object, 560 is left, the field gets 560 - 184 =
    // 376, and the object starts at 576, 16 after the field's end.
    if (hasVisibleTrailing(children)) avail = width - (children[2].min.w + formRow::kTrailingGap);
    // A row narrower than the field's start would give a negative width; the field gets 0 instead.
    return std::max(0.0f, avail - formRow::kFieldX);
}

}  // namespace

Placements formRow::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    if (children.size() < 2) return out;
    // In a 120-high row with a 40-high line, band is 40 and a 20-high label sits at y = 10, level
    // with the first line of a tall field.
    const float band = std::min(cell.h, lineHeight());
    const LayoutSize label = children[0].min;
    out[0] = placedAt(0, centred(band, label.h), kLabelWidth, label.h);
    if (hasVisibleTrailing(children)) {
        const LayoutSize t = children[2].min;
        out[2] = placedAt(cell.w - t.w, centred(band, t.h), t.w, t.h);
    }
    out[1] = placedAt(kFieldX, 0, fieldWidth(children, cell.w), cell.h);
    return out;
}

LayoutSize formRow::minSize(LayoutChildren children) const {
    LayoutSize m{kFieldX, lineHeight()};
    for (std::size_t i = 1; i < children.size(); ++i) {
        m.w += children[i].min.w;
        m.h = std::max(m.h, children[i].min.h);
    }
    return m;
}

float formRow::minHeightForWidth(LayoutChildren children, float width) const {
    float h = lineHeight();
    // The field must be measured at the same width that layout gives it, or wrapped text would be
    // cut off.
    if (children.size() >= 2) h = std::max(h, children[1].minHeightAt(fieldWidth(children, width)));
    for (std::size_t i = 2; i < children.size(); ++i) h = std::max(h, children[i].min.h);
    return h;
}

Placements trailingLayout::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    if (children.size() < 2) return out;
    out[0] = placedAt(0, 0, cell.w, cell.h);
    if (children[1].visible) {
        const LayoutSize t = children[1].min;
        out[1] = placedAt(cell.w - t.w - kEndMargin, centred(cell.h, t.h), t.w, t.h);
    }
    return out;
}

LayoutSize trailingLayout::minSize(LayoutChildren children) const {
    if (children.empty()) return {};
    const LayoutSize main = children[0].min;
    if (children.size() < 2 || !children[1].visible) return main;
    const LayoutSize t = children[1].min;
    return {main.w + kMinGap + t.w, std::max(main.h, t.h)};
}

float trailingLayout::minHeightForWidth(LayoutChildren children, float width) const {
    if (children.empty()) return 0;
    // The main object runs on under the trailing one, so its height is read at the full width.
    const float main = children[0].minHeightAt(width);
    if (children.size() < 2 || !children[1].visible) return main;
    return std::max(main, children[1].min.h);
}

Placements selectTagLayout::layout(LayoutChildren children, LayoutSize cell) const {
    Placements out(children.size());
    if (children.size() < 2) return out;
    out[0] = placedAt(0, 0, cell.w, cell.h);
    if (children[1].visible) {
        const LayoutSize tag = children[1].min;
        // The tag follows the text, not the right end: a text 80 wide puts it at 80 + 14 + 10 =
        // 104.
        out[1] = placedAt(textWidth + kTextInset + kTagGap, centred(cell.h, tag.h), tag.w, tag.h);
    }
    return out;
}

LayoutSize selectTagLayout::minSize(LayoutChildren children) const {
    // The tag lies over the select box and adds nothing to the minimum, in width or in height.
    return children.empty() ? LayoutSize{} : children[0].min;
}

float selectTagLayout::minHeightForWidth(LayoutChildren children, float width) const {
    return children.empty() ? 0 : children[0].minHeightAt(width);
}

}  // namespace pixhaul::ui
