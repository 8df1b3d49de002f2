// Small helpers shared by the layout geometry files; not part of the layouts' interface.
//
// Thread-safety: pure functions.
#pragma once

#include <algorithm>

#include "ui/layouts/geometry.h"

namespace pixhaul::ui::detail {

// Component-wise largest minimum size of the children (visibility not looked at).
inline LayoutSize largestMin(LayoutChildren children) {
    LayoutSize m;
    for (const LayoutChild& child : children) {
        m.w = std::max(m.w, child.min.w);
        m.h = std::max(m.h, child.min.h);
    }
    return m;
}

// Largest minimum height of the children at the given width (visibility not looked at).
inline float largestHeightAt(LayoutChildren children, float width) {
    float h = 0;
    for (const LayoutChild& child : children) h = std::max(h, child.minHeightAt(width));
    return h;
}

// Largest grow of the visible children: a container grows when something in it does.
inline float largestGrow(LayoutChildren children) {
    float g = 0;
    for (const LayoutChild& child : children)
        if (child.visible) g = std::max(g, child.grow);
    return g;
}

// Centres a length inside another: the offset of the inner one.
inline float centred(float outer, float inner) { return (outer - inner) / 2; }

inline Placement placedAt(float x, float y, float w, float h) { return {true, {x, y, w, h}}; }

}  // namespace pixhaul::ui::detail
