// What the rest of the window changes in the form: greying it out while a check or a copy
// runs, the brands a year lacks, and the product types on offer.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <utility>

#include "ui/brands/brand_picker.h"
#include "ui/form/form_view.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

namespace {

// Order counts as well as content. Comparing the counts first keeps items[i] in range.
bool sameItems(const QComboBox& select, const QStringList& items) {
    if (select.count() != items.size()) return false;
    for (int i = 0; i < select.count(); ++i) {
        if (select.itemText(i) != items[i]) return false;
    }
    return true;
}

}  // namespace

void FormView::setFormEnabled(bool on) {
    assertUiThread();
    year->setEnabled(on);
    product->setEnabled(on);
    format->setEnabled(on);
    // A QButtonGroup is no widget and cannot be disabled itself, so its buttons are switched one
    // by one.
    for (QAbstractButton* option : versions->buttons()) option->setEnabled(on);
    sku->setEnabled(on);
    family->setEnabled(on);
    flatten->setEnabled(on);
    for (QCheckBox* category : categories) category->setEnabled(on);
    brands->setEnabled(on);
    for (themedText* label : formLabels)
        label->SetColor(on ? QStringLiteral("foreground") : QStringLiteral("disabled"));
    formatTag->SetColor(on ? QStringLiteral("pixhaul-muted") : QStringLiteral("disabled"));
}

void FormView::setBrandAvailability(BrandAvailability available) {
    brandAvailable_ = std::move(available);
    markMissingBrands();
}

void FormView::markMissingBrands() {
    if (!brandAvailable_) {
        brands->setAvailability({});
        return;
    }
    // The lambda holds copies of the predicate and of the current product key, so a later product
    // type change reaches the picker only by running this again.
    brands->setAvailability([available = brandAvailable_, type = productKey()](
                                const std::string& folder) { return available(folder, type); });
}

// With A, B offered and B chosen, offering B, C moves the index from 1 to 0 silently; offering C,
// D goes through -1 to 0, and the change handler runs.
void FormView::offerProductTypes(const QStringList& labels) {
    assertUiThread();
    const QString current = product->currentText();
    const bool kept = product->currentIndex() >= 0 && labels.contains(current);
    if (!sameItems(*product, labels)) {
        // Blocked until this block ends, since clearing and refilling would signal passing
        // selections even when the choice is kept.
        const QSignalBlocker quiet(product);
        product->clear();
        product->addItems(labels);
        // addItems selects the first entry of an emptied box; -1 undoes that, so that choosing 0
        // below is a real change and signals.
        product->setCurrentIndex(kept ? static_cast<int>(labels.indexOf(current)) : -1);
    }
    if (!kept && !labels.isEmpty()) product->setCurrentIndex(0);
}

}  // namespace pixhaul::ui
