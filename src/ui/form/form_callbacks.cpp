// What each control of the selection form updates when it changes, the defaults chosen
// through those same callbacks, and the keyboard order of the form.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLayout>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/widgets/builders.h"
#include "ui/form/form_parts.h"
#include "ui/widgets/themed_text.h"
#include "worker/catalog.h"

namespace pixhaul::ui {

namespace {

QStringList itemsOf(const QComboBox& select) {
    QStringList items;
    for (int i = 0; i < select.count(); ++i) items << select.itemText(i);
    return items;
}

}  // namespace

void wireFormCallbacks(app& a) {
    app* record = &a;
    QObject::connect(a.year, &QComboBox::currentIndexChanged, a.year,
                     [record] { record->yearChanged(); });
    // The brand picker runs refreshProductTypes itself (its change callback).
    QObject::connect(a.product, &QComboBox::currentIndexChanged, a.product,
                     [record] { record->updateSummary(); });
    for (QCheckBox* category : a.categories) {
        QObject::connect(category, &QCheckBox::toggled, category,
                         [record] { record->updateSummary(); });
    }
    QObject::connect(a.format, &QComboBox::currentIndexChanged, a.format,
                     [record] { formatChanged(*record); });
    // A switch of option unticks one button and ticks the other: count it once.
    QObject::connect(a.versions, &QButtonGroup::buttonToggled, a.versions,
                     [record](QAbstractButton*, bool checked) {
                         if (checked) record->updateSummary();
                     });
    QObject::connect(a.sku, &QLineEdit::textChanged, a.sku, [record] { record->updateSummary(); });
    // family and flatten only shape the destination folders, which the summary leaves out.
}

void formatChanged(app& a) {
    a.formatTag->setVisible(a.formatKey() == worker::kAllFormats);
    if (QWidget* cell = a.formatTag->parentWidget()) {
        if (QLayout* layout = cell->layout()) layout->invalidate();  // place or drop the tag
        cell->update();
    }
    a.updateSummary();
}

void selectFormDefaults(app& a) {
    const QStringList years = itemsOf(*a.year);
    const int thisYear = indexOf(years, QString::number(QDate::currentDate().year()));
    if (thisYear >= 0) {
        a.year->setCurrentIndex(thisYear);
    } else if (!years.isEmpty()) {
        a.year->setCurrentIndex(static_cast<int>(years.size()) - 1);
    }
    if (a.product->count() > 0) a.product->setCurrentIndex(0);
    if (a.format->count() > 0) a.format->setCurrentIndex(0);
    if (QAbstractButton* newest = a.versions->buttons().value(0)) newest->setChecked(true);
}

void orderFormFocus(app& a) {
    QList<QWidget*> order{a.year, a.brands->field, a.product};
    for (QCheckBox* category : a.categories) order << category;
    order << a.format;
    for (QAbstractButton* option : a.versions->buttons()) order << option;
    order << a.sku << a.family << a.flatten;
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace pixhaul::ui
