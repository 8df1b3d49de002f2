// The window's layouts on widgets, and the builders of containers that use them.
//
// GeometryLayout<G> runs one geometry record of geometry.h (vstack, hstack, formRow, ...)
// as a QLayout; MeasuredSelectTagLayout measures the select box's text on every pass. container()
// makes a plain QWidget holding the objects, in order, with such a layout; fixed(), inset()
// and stack() are its common forms:
//
//   QWidget* bar = container(edgesLayout{32, 64}, {statusTip, refreshBox});
//   QWidget* box = fixed(168, 44, {runBtn});
//
// Children given to a container are reparented to it; later children are drawn on top.
// A widget whose height depends on its width (wrapped text) should report
// hasHeightForWidth(); the layouts then pass the width on, so the blocks around it grow.
//
// Thread-safety: UI thread only.
#pragma once

#include <QList>
#include <QString>
#include <concepts>
#include <functional>

#include "ui/layouts/geometry.h"
#include "ui/layouts/item_layout.h"

class QWidget;

namespace pixhaul::ui {

// A geometry record of geometry.h.
template <class G>
concept LayoutGeometry = requires(const G g, LayoutChildren children, LayoutSize cell) {
    { g.layout(children, cell) } -> std::same_as<Placements>;
    { g.minSize(children) } -> std::same_as<LayoutSize>;
    { g.minHeightForWidth(children, 0.0f) } -> std::same_as<float>;
    { G::kHeightFollowsWidth } -> std::convertible_to<bool>;
};

template <LayoutGeometry Geometry>
class GeometryLayout final : public ItemLayout {
  public:
    explicit GeometryLayout(Geometry geometry = {}, QWidget* parent = nullptr)
        : ItemLayout(parent), geometry_(geometry) {}

    const Geometry& record() const { return geometry_; }

  protected:
    Placements place(LayoutChildren children, LayoutSize cell) const override {
        return geometry_.layout(children, cell);
    }
    LayoutSize minimum(LayoutChildren children) const override {
        return geometry_.minSize(children);
    }
    float minimumHeightForWidth(LayoutChildren children, float width) const override {
        return geometry_.minHeightForWidth(children, width);
    }
    bool heightFollowsWidth() const override { return Geometry::kHeightFollowsWidth; }
    float growthOf(LayoutChildren children) const override {
        if constexpr (requires { geometry_.growth(children); })
            return geometry_.growth(children);
        else
            return 0;
    }

  private:
    Geometry geometry_;
};

// Children: the select box, then the tag. `text` returns the select box's current text; it
// is measured in the regular text style at the theme's text size on every pass. The layout
// runs again when the theme changes; call textChanged() when the text changes (selectTag()
// does that for a QComboBox).
class MeasuredSelectTagLayout final : public ItemLayout {
  public:
    explicit MeasuredSelectTagLayout(std::function<QString()> text, QWidget* parent = nullptr);

    void textChanged();
    selectTagLayout record() const;  // for the current text

  protected:
    Placements place(LayoutChildren children, LayoutSize cell) const override;
    LayoutSize minimum(LayoutChildren children) const override;
    float minimumHeightForWidth(LayoutChildren children, float width) const override;
    bool heightFollowsWidth() const override { return selectTagLayout::kHeightFollowsWidth; }

  private:
    std::function<QString()> text_;
};

// A new parentless container holding the objects, in order, with the given layout.
QWidget* container(ItemLayout* layout, const QList<QWidget*>& objects);

template <LayoutGeometry Geometry>
QWidget* container(Geometry geometry, const QList<QWidget*>& objects) {
    ItemLayout* layout = new GeometryLayout<Geometry>(geometry);
    return container(layout, objects);
}

// The objects in a box of width w and height h (0: follow the objects; see fixedLayout).
QWidget* fixed(float w, float h, const QList<QWidget*>& objects);
// One object with margins around it (negative ones let it overhang).
QWidget* inset(float top, float right, float bottom, float left, QWidget* object);
// The objects on top of each other, each filling the container.
QWidget* stack(const QList<QWidget*>& objects = {});
// The select box with the tag just after its text; re-laid out when a QComboBox's current
// text changes.
QWidget* selectTag(std::function<QString()> text, QWidget* selectBox, QWidget* tag);

}  // namespace pixhaul::ui
