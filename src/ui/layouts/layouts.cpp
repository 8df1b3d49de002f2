/*
 * Builds container widgets around the layouts, and supplies the layout that sets a tag by a select
 * box's measured text. The builders all end in container(), which installs the layout and adds the
 * objects in order. The measuring layout makes a new record from the current text for each
 * placement, so a change needs only an invalidate.
 */
#include "ui/layouts/layouts.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QWidget>
#include <utility>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

MeasuredSelectTagLayout::MeasuredSelectTagLayout(std::function<QString()> text, QWidget* parent)
    : ItemLayout(parent), text_(std::move(text)) {
    // With this as the context, the connection ends when the layout is destroyed, so the lambda
    // can't run on a dead one.
    QObject::connect(ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this,
                     [this] { invalidate(); });
}

void MeasuredSelectTagLayout::textChanged() { invalidate(); }

selectTagLayout MeasuredSelectTagLayout::record() const {
    // An unset function counts as empty text, since calling an empty std::function throws.
    const QString text = text_ ? text_() : QString();
    const QFontMetricsF metrics(themeFont(parentWidget()));
    return selectTagLayout{static_cast<float>(metrics.horizontalAdvance(text))};
}

Placements MeasuredSelectTagLayout::place(LayoutChildren children, LayoutSize cell) const {
    return record().layout(children, cell);
}

LayoutSize MeasuredSelectTagLayout::minimum(LayoutChildren children) const {
    // A default record, not record(): the text's width stays out of the minimum, so a longer
    // selection doesn't change the size asked for.
    return selectTagLayout{}.minSize(children);
}

float MeasuredSelectTagLayout::minimumHeightForWidth(LayoutChildren children, float width) const {
    return selectTagLayout{}.minHeightForWidth(children, width);
}

QWidget* container(ItemLayout* layout, const QList<QWidget*>& objects) {
    auto* box = new QWidget;
    // The box owns the layout from here on; the box itself has no parent, so the caller must place
    // or delete it.
    box->setLayout(layout);
    for (QWidget* object : objects) layout->addWidget(object);
    return box;
}

QWidget* fixed(float w, float h, const QList<QWidget*>& objects) {
    return container(fixedLayout{w, h}, objects);
}

QWidget* inset(float top, float right, float bottom, float left, QWidget* object) {
    return container(insetLayout{top, right, bottom, left}, {object});
}

QWidget* stack(const QList<QWidget*>& objects) { return container(StackLayout{}, objects); }

QWidget* selectTag(std::function<QString()> text, QWidget* selectBox, QWidget* tag) {
    auto* layout = new MeasuredSelectTagLayout(std::move(text));
    QWidget* box = container(layout, {selectBox, tag});
    // Other kinds of select box get no connection; their text changes must be passed on through
    // textChanged().
    if (auto* combo = qobject_cast<QComboBox*>(selectBox))
        QObject::connect(combo, &QComboBox::currentTextChanged, layout,
                         [layout] { layout->textChanged(); });
    return box;
}

}  // namespace pixhaul::ui
