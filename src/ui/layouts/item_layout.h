// ItemLayout: the QLayout side of the window's layouts.
//
// It owns its items (in the manner of Qt's flow layout example), turns them into
// LayoutChild values and hands the arithmetic to a pure geometry (geometry.h) through three
// hooks. Differences from Qt's own layouts, on purpose:
//  - children get exactly the rectangle the geometry gives, even beyond their maximum size
//    or size policy (a button in a 168 x 44 box is 168 x 44);
//  - a hidden widget still has its own minimum size (Qt's QWidgetItem reports 0 x 0), and
//    is placed too, so layouts that ignore visibility treat it like any other child;
//  - visibility is the widget's own flag (!isHidden()), not whether its window is shown;
//  - later children are drawn on top of earlier ones (each added widget is raised).
// Sizes are whole pixels: a child's rectangle has its edges rounded to the nearest pixel
// (neighbours never overlap or part), minimum sizes round up.
//
// Thread-safety: UI thread only, like every QLayout.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>
#include <utility>
#include <vector>

#include "ui/layouts/geometry.h"

namespace pixhaul::ui {

class ItemLayout : public QLayout {
  public:
    explicit ItemLayout(QWidget* parent = nullptr);
    ~ItemLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    void setGeometry(const QRect& rect) override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;  // the minimum: these layouts have no preferred size
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void invalidate() override;
    // Qt's own one-argument form stays callable beside the geometry's hook below.
    using QLayout::minimumHeightForWidth;

    // The items as the geometry sees them, in order.
    std::vector<LayoutChild> geometryChildren() const;
    // How much the container grows into spare height, from its children (0: not at all).
    float growth() const;

  protected:
    virtual Placements place(LayoutChildren children, LayoutSize cell) const = 0;
    virtual LayoutSize minimum(LayoutChildren children) const = 0;
    virtual float minimumHeightForWidth(LayoutChildren children, float width) const = 0;
    virtual bool heightFollowsWidth() const = 0;
    virtual float growthOf(LayoutChildren) const { return 0; }

  private:
    QList<QLayoutItem*> items_;
    // Answers kept until the next invalidate(), which Qt calls whenever a child's size hints,
    // size policy or visibility change: growth and hasHeightForWidth ask the whole subtree,
    // and every layout above asks them again on each pass.
    mutable std::optional<QSize> minimumCache_;
    mutable std::optional<std::pair<int, int>> heightForWidthCache_;  // width, height
    mutable std::optional<float> growthCache_;
    mutable std::optional<bool> hasHeightForWidthCache_;
};

// Whole-pixel forms of the geometry's values.
QRect snapToPixels(const LayoutRect& rect);  // each edge to the nearest pixel
QSize roundUp(const LayoutSize& size);
LayoutSize toLayoutSize(const QSize& size);

// A layout item as a geometry child: its minimum size (also while hidden), its own
// visibility and, when it has one, its height for a given width. A widget grows by its
// vertical stretch factor or by what its layout passes on; a scroll area also tells its
// content's full height.
LayoutChild layoutChildOf(QLayoutItem* item);

}  // namespace pixhaul::ui
