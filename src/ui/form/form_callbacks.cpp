// What each control of the selection form calls when it changes, the defaults chosen
// through those same callbacks, and the keyboard order of the form.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include "ui/brands/brand_picker.h"
#include "ui/form/form_view.h"
#include "ui/hover/hover_tip.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/themed_text.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {

namespace {

QStringList itemsOf(const QComboBox& select) {
    QStringList items;
    for (int i = 0; i < select.count(); ++i) items << select.itemText(i);
    return items;
}

}  // namespace

void FormView::wireCallbacks() {
    QObject::connect(year, &QComboBox::currentIndexChanged, year, [this] { hooks_.yearChanged(); });
    // The brand picker calls brandsChanged itself (its change callback).
    QObject::connect(product, &QComboBox::currentIndexChanged, product,
                     [this] { productChanged(); });
    for (QCheckBox* category : categories) {
        QObject::connect(category, &QCheckBox::toggled, category,
                         [this] { hooks_.choiceChanged(); });
    }
    QObject::connect(format, &QComboBox::currentIndexChanged, format, [this] { formatChanged(); });
    // A switch of option unticks one button and ticks the other: count it once.
    QObject::connect(versions, &QButtonGroup::buttonToggled, versions,
                     [this](QAbstractButton*, bool checked) {
                         if (checked) hooks_.choiceChanged();
                     });
    QObject::connect(sku, &QLineEdit::textChanged, sku, [this] { hooks_.choiceChanged(); });
    // family and flatten only shape the destination folders, which the summary leaves out.
}

// The product type changed: the brands without its folder that year are missing now, which
// may change the brands chosen; then the summary.
void FormView::productChanged() {
    if (brandAvailable_) {
        markMissingBrands();
        if (hooks_.brandsChanged) hooks_.brandsChanged();
    }
    hooks_.choiceChanged();
}

// The file type changed: the tag shows only for "All image files"; then the summary.
void FormView::formatChanged() {
    formatTag->setVisible(formatKey() == worker::kAllFormats);
    if (QWidget* cell = formatTag->parentWidget()) {
        if (QLayout* layout = cell->layout()) layout->invalidate();  // place or drop the tag
        cell->update();
    }
    hooks_.choiceChanged();
}

void FormView::selectDefaults() {
    const QStringList years = itemsOf(*year);
    const int thisYear = indexOf(years, QString::number(worker::LocalYear(today_)));
    if (thisYear >= 0) {
        year->setCurrentIndex(thisYear);
    } else if (!years.isEmpty()) {
        year->setCurrentIndex(static_cast<int>(years.size()) - 1);
    }
    if (product->count() > 0) product->setCurrentIndex(0);
    if (format->count() > 0) format->setCurrentIndex(0);
    if (QAbstractButton* newest = versions->buttons().value(0)) newest->setChecked(true);
}

// Tab goes through the form's inputs in reading order.
QList<QWidget*> FormView::focusChain() const {
    QList<QWidget*> order{year, brands->field, product};
    for (QCheckBox* category : categories) order << category;
    order << infoTips.value(0) << format << infoTips.value(1);
    for (QAbstractButton* option : versions->buttons()) order << option;
    order << infoTips.value(2) << sku << infoTips.value(3) << family << infoTips.value(4) << flatten
          << infoTips.value(5);
    order.removeAll(nullptr);
    return order;
}

void FormView::orderFocus() {
    const QList<QWidget*> order = focusChain();
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace pixhaul::ui
