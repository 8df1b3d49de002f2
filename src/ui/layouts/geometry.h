// The arithmetic of the window's layouts, as pure functions over 32-bit floats.
//
// Each layout is a small value record (its parameters) with three operations:
//   layout(children, cell)        where each child goes inside a cell of that size;
//   minSize(children)             the smallest size the container needs;
//   minHeightForWidth(children, w) the smallest height when the container is w wide.
// Layouts that pass spare height on to growing children also have
//   growth(children)              how much the container itself grows (0: not at all).
// Positions are relative to the container's top-left corner; nothing is rounded here.
// The Qt side (layouts.h) turns widgets into LayoutChild values, calls these functions and
// applies the rectangles, so tests can check the geometry without any widget.
//
// A child's minimum height may depend on the width it is given (wrapped text). Layouts read
// it for the width they actually give the child, which is the settled result of "resize,
// then read the minimum again".
//
// Thread-safety: plain values and pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace pixhaul::ui {

struct LayoutSize {
    float w = 0;
    float h = 0;
    friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

struct LayoutRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// One child as a layout sees it.
struct LayoutChild {
    LayoutSize min;
    bool visible = true;
    // Minimum height once the child is this wide; empty when the height does not depend on
    // the width.
    std::function<float(float)> heightForWidth;
    // Its share of a column's spare height (0: keeps its minimum height).
    float grow = 0;
    // A scrolling child's full content height once it is this wide; empty for other children.
    std::function<float(float)> contentHeightForWidth;

    float minHeightAt(float width) const { return heightForWidth ? heightForWidth(width) : min.h; }
};

// Where a layout puts one child. A child the layout leaves alone (a hidden child of a layout
// that skips hidden children) has placed == false and keeps its old geometry.
struct Placement {
    bool placed = false;
    LayoutRect rect;
    friend bool operator==(const Placement&, const Placement&) = default;
};

using LayoutChildren = std::span<const LayoutChild>;
using Placements = std::vector<Placement>;  // one per child, in the children's order

// Lets its owner position the children (the hover layer's cards); adds nothing to the minimum.
struct overlayLayout {
    static constexpr bool kHeightFollowsWidth = false;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// Every child fills the whole cell; later children are drawn on top. The minimum covers the
// visible children only.
struct StackLayout {
    static constexpr bool kHeightFollowsWidth = true;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
    float growth(LayoutChildren children) const;
};

// Three children: a top bar, a scrolling middle, a bottom bar. Ignores visibility.
// The middle takes the rest, except when the bottom grows (a log to fill): then the middle
// gets its content's full height where that fits and the bottom takes what is left, so the
// form stays whole and the log, not the form, gives way when the window is short.
struct pageLayout {
    static constexpr bool kHeightFollowsWidth = true;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// A column from the top, full width, each child at its minimum height; hidden children take
// no space and no gap. Children that grow share the spare height, in proportion to grow.
struct vstack {
    static constexpr bool kHeightFollowsWidth = true;
    float gap = 0;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
    float growth(LayoutChildren children) const;  // the largest grow of its visible children
};

// The children on top of each other at the left, at most maxWidth wide and the cell's full
// height: lines of fields and text stay readable in a maximised window.
struct readableColumn {
    static constexpr bool kHeightFollowsWidth = true;
    static constexpr float kReadableWidth = 960;
    float maxWidth = kReadableWidth;
    float widthIn(float cellWidth) const;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
    float growth(LayoutChildren children) const;
};

// A row from the left, each child at its minimum width and centred vertically; with
// fillLast the last visible child takes the rest of the width. Hidden children are skipped.
struct hstack {
    static constexpr bool kHeightFollowsWidth = true;
    float gap = 0;
    bool fillLast = false;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// A box of fixed width and/or height (0 = follow the children; w 0 also stretches them
// across the cell), centred vertically. Ignores visibility.
struct fixedLayout {
    static constexpr bool kHeightFollowsWidth = true;
    float w = 0;
    float h = 0;
    LayoutSize size(LayoutChildren children) const;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// Margins around the content; negative insets let the content overhang the cell. Ignores
// visibility.
struct insetLayout {
    static constexpr bool kHeightFollowsWidth = true;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
    float growth(LayoutChildren children) const;
};

// The form's row: a label in the 160-wide label column, a field from x = 184, and an
// optional trailing object at the right end; label and trailing object are centred on the
// first line only.
struct formRow {
    static constexpr bool kHeightFollowsWidth = true;
    static constexpr float kLabelWidth = 160;
    static constexpr float kFieldX = 184;
    static constexpr float kDefaultLine = 40;
    static constexpr float kTrailingGap = 16;
    float line = 0;
    float lineHeight() const { return line > 0 ? line : kDefaultLine; }
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// A main object filling the cell with a small object lying on its right end.
struct trailingLayout {
    static constexpr bool kHeightFollowsWidth = true;
    static constexpr float kEndMargin = 8;
    static constexpr float kMinGap = 16;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// Fixed number of equal columns and a fixed row height, filled row by row. Ignores
// visibility. cols below 1 counts as 1.
struct gridLayout {
    static constexpr bool kHeightFollowsWidth = false;
    int cols = 1;
    float rowH = 0;
    float gx = 0;
    float gy = 0;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// Two children at their minimum sizes, one `margin` from each end, centred vertically;
// `height` is only a minimum height. Ignores visibility.
struct edgesLayout {
    static constexpr bool kHeightFollowsWidth = false;
    static constexpr float kMinGap = 16;
    float margin = 0;
    float height = 0;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

// A select box filling the cell and a tag drawn just after the select box's text.
// textWidth is that text's measured width; the Qt side measures it on every pass.
struct selectTagLayout {
    static constexpr bool kHeightFollowsWidth = true;
    static constexpr float kTextInset = 14;  // the select box's inner padding under fieldTheme
    static constexpr float kTagGap = 10;
    float textWidth = 0;
    Placements layout(LayoutChildren children, LayoutSize cell) const;
    LayoutSize minSize(LayoutChildren children) const;
    float minHeightForWidth(LayoutChildren children, float width) const;
};

}  // namespace pixhaul::ui
