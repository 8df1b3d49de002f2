/*
 * Connects Qt's layout system to the float geometry functions. Each item is turned into a
 * LayoutChild, those go to place, minimum, minimumHeightForWidth and growthOf, and the results
 * come back as whole pixels: sizes rounded up, rectangles snapped by their edges. Answers to size
 * and growth queries are cached until invalidate clears them, so a change in the items or their
 * hints shows only after that call. setGeometry uses none of these caches and reads the children
 * afresh.
 */
#include "ui/layouts/item_layout.h"

#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pixhaul::ui {

namespace {

// A widget's minimum size the way Qt's layouts compute it, but also for a hidden widget.
QSize widgetMinimumSize(const QWidget* widget) {
    // Qt's own widget item reports a zero minimum for a hidden widget, which would lose the size
    // that layouts ignoring visibility still count.
    const QSizePolicy policy = widget->sizePolicy();
    const QSize hint = widget->sizeHint();
    const QSize minHint = widget->minimumSizeHint();
    auto along = [](QSizePolicy::Policy p, int hintLength, int minHintLength) {
        // Ignored also contains the shrink flag, so it has to be tested first.
        if (p == QSizePolicy::Ignored) return 0;
        if (p & QSizePolicy::ShrinkFlag) return minHintLength;
        return std::max(hintLength, minHintLength);
    };
    QSize s(along(policy.horizontalPolicy(), hint.width(), minHint.width()),
            along(policy.verticalPolicy(), hint.height(), minHint.height()));
    // The maximum is applied before the explicit minimum, so the explicit minimum wins. The last
    // step turns the -1 of an invalid hint into 0.
    s = s.boundedTo(widget->maximumSize());
    if (widget->minimumWidth() > 0) s.setWidth(widget->minimumWidth());
    if (widget->minimumHeight() > 0) s.setHeight(widget->minimumHeight());
    return s.expandedTo(QSize(0, 0));
}

// The widget's height at a width, within its own minimum and maximum height; -1 when it
// has no answer.
int widgetHeightForWidth(const QWidget* widget, int width) {
    const int h = widget->heightForWidth(width);
    if (h < 0) return -1;
    return std::clamp(h, widget->minimumHeight(), widget->maximumHeight());
}

// Widths reach children as whole pixels; flooring never gives a child more room than its
// snapped rectangle has.
int pixelWidth(float width) { return std::max(0, static_cast<int>(std::floor(width))); }

// The share of spare height a visible widget takes.
float widgetGrow(const QWidget* widget) {
    if (widget->isHidden()) return 0;
    float grow = static_cast<float>(widget->sizePolicy().verticalStretch());
    // growth() reads the inner layout's children, which come back through this function, so a
    // stretch set deep inside reaches the top as long as each level in between has an ItemLayout.
    if (const auto* layout = dynamic_cast<const ItemLayout*>(widget->layout()))
        grow = std::max(grow, layout->growth());
    return grow;
}

// A scroll area's content height at the content's width; empty for other widgets.
std::function<float(float)> contentHeightOf(QWidget* widget) {
    const auto* scroll = qobject_cast<const QScrollArea*>(widget);
    // With no function for an empty scroll area, pageLayout gives the middle all the rest.
    if (scroll == nullptr || scroll->widget() == nullptr) return {};
    return [content = scroll->widget()](float width) {
        const int h =
            content->hasHeightForWidth() ? content->heightForWidth(pixelWidth(width)) : -1;
        return static_cast<float>(h >= 0 ? h : content->minimumSizeHint().height());
    };
}

}  // namespace

QRect snapToPixels(const LayoutRect& rect) {
    // Rounds the edges and takes the size from them, so neighbours that touch still touch. Two
    // 33.5-wide children side by side get edges 0, 34 and 67, hence widths 34 and 33; rounding
    // each width would give 68 in all.
    const auto x0 = static_cast<int>(std::lround(rect.x));
    const auto y0 = static_cast<int>(std::lround(rect.y));
    const auto x1 = static_cast<int>(std::lround(rect.x + rect.w));
    const auto y1 = static_cast<int>(std::lround(rect.y + rect.h));
    return QRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

QSize roundUp(const LayoutSize& size) {
    // A minimum of 20.2 becomes 21; rounding down would leave the content short of room.
    return QSize(std::max(0, static_cast<int>(std::ceil(size.w))),
                 std::max(0, static_cast<int>(std::ceil(size.h))));
}

LayoutSize toLayoutSize(const QSize& size) {
    return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}

LayoutChild layoutChildOf(QLayoutItem* item) {
    LayoutChild child;
    // The functions stored below hold plain pointers to the widget or item, so a LayoutChild is
    // usable only while those exist; ItemLayout builds new ones when it needs them and does not
    // keep them.
    if (QWidget* widget = item->widget()) {
        child.min = toLayoutSize(widgetMinimumSize(widget));
        // isHidden and not isVisible: a child of a window that is not yet shown is not visible,
        // but must still get its space.
        child.visible = !widget->isHidden();
        child.grow = widgetGrow(widget);
        child.contentHeightForWidth = contentHeightOf(widget);
        if (widget->hasHeightForWidth()) {
            const float fallback = child.min.h;
            child.heightForWidth = [widget, fallback](float width) {
                const int h = widgetHeightForWidth(widget, pixelWidth(width));
                return h < 0 ? fallback : static_cast<float>(h);
            };
        }
        return child;
    }
    child.min = toLayoutSize(item->minimumSize());
    // A spacer item reports itself empty, so it counts as hidden here.
    child.visible = !item->isEmpty();
    if (item->hasHeightForWidth()) {
        const float fallback = child.min.h;
        child.heightForWidth = [item, fallback](float width) {
            const int h = item->heightForWidth(pixelWidth(width));
            return h < 0 ? fallback : static_cast<float>(h);
        };
    }
    return child;
}

// Without this, Qt would take the margins from the style.
ItemLayout::ItemLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// The layout owns its items; deleting a widget's item leaves the widget itself to its parent.
ItemLayout::~ItemLayout() { qDeleteAll(items_); }

void ItemLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    QWidget* widget = item->widget();
    // Raises a widget that is already a child above its siblings, so the drawing order follows the
    // order of adding, as StackLayout needs.
    if (widget != nullptr && parentWidget() != nullptr && widget->parentWidget() == parentWidget())
        widget->raise();
    invalidate();
}

int ItemLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* ItemLayout::itemAt(int index) const {
    // Qt walks a layout by raising the index until it gets null, so an index past the end is a
    // normal call.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ItemLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    // Ownership passes to the caller; the destructor no longer deletes this item.
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

std::vector<LayoutChild> ItemLayout::geometryChildren() const {
    std::vector<LayoutChild> children;
    children.reserve(static_cast<std::size_t>(items_.size()));
    for (QLayoutItem* item : items_) children.push_back(layoutChildOf(item));
    return children;
}

void ItemLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const std::vector<LayoutChild> children = geometryChildren();
    const Placements placements = place(children, toLayoutSize(area.size()));
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const Placement& p = placements[static_cast<std::size_t>(i)];
        if (!p.placed) continue;
        // Placements are relative to the content area, so they are moved to its corner after
        // snapping.
        const QRect target = snapToPixels(p.rect).translated(area.topLeft());
        if (QWidget* widget = items_.at(i)->widget())
            widget->setGeometry(target);  // exactly, whatever the widget's size policy says
        else
            items_.at(i)->setGeometry(target);
    }
}

QSize ItemLayout::minimumSize() const {
    if (!minimumCache_) minimumCache_ = roundUp(minimum(geometryChildren()));
    return *minimumCache_;
}

QSize ItemLayout::sizeHint() const { return minimumSize(); }

bool ItemLayout::hasHeightForWidth() const {
    if (!heightFollowsWidth()) return false;
    if (!hasHeightForWidthCache_)
        hasHeightForWidthCache_ = std::any_of(items_.begin(), items_.end(), [](QLayoutItem* item) {
            QWidget* widget = item->widget();
            return widget != nullptr ? widget->hasHeightForWidth() : item->hasHeightForWidth();
        });
    return *hasHeightForWidthCache_;
}

float ItemLayout::growth() const {
    if (!growthCache_) growthCache_ = growthOf(geometryChildren());
    return *growthCache_;
}

int ItemLayout::heightForWidth(int width) const {
    // Remembers one width only, the last one asked for. A negative width is stored as given but
    // computed as 0.
    if (!heightForWidthCache_ || heightForWidthCache_->first != width) {
        const float h =
            minimumHeightForWidth(geometryChildren(), static_cast<float>(std::max(0, width)));
        heightForWidthCache_ = std::pair(width, roundUp({0, h}).height());
    }
    return heightForWidthCache_->second;
}

void ItemLayout::invalidate() {
    // Any new cached value must be reset here too, or it would outlive a change in the children.
    minimumCache_.reset();
    heightForWidthCache_.reset();
    growthCache_.reset();
    hasHeightForWidthCache_.reset();
    QLayout::invalidate();
}

}  // namespace pixhaul::ui
