// The form's current choices turned back into catalogue keys, and the job they describe.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "ui/brands/brand_picker.h"
#include "ui/form/form_view.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {

// Pairs boxes with catalogue rows by position. With the first and third boxes ticked, keys and
// labels each hold rows 0 and 2, in table order.
ChosenCategories FormView::categoryKeys() const {
    ChosenCategories chosen;
    // Stops at the shorter of the two lists, so no index runs past either end; before the boxes
    // are made the result is empty.
    const auto rows = std::min(worker::Categories.size(), static_cast<size_t>(categories.size()));
    for (size_t i = 0; i < rows; ++i) {
        if (!categories[static_cast<qsizetype>(i)]->isChecked()) continue;
        chosen.keys.push_back(worker::Categories[i].Key);
        chosen.labels.push_back(worker::Categories[i].Label);
    }
    return chosen;
}

// Looks the key up by its label. Returns an empty string when nothing is chosen or no label
// matches.
std::string FormView::productKey() const {
    const std::string selected = product->currentText().toStdString();
    for (const std::string& key : worker::ProductTypes) {
        if (worker::ProductTypeLabel(key) == selected) return key;
    }
    return {};
}

// Unlike productKey, falls back to a real key: with nothing chosen, the answer is all formats.
std::string FormView::formatKey() const {
    const std::string selected = format->currentText().toStdString();
    for (const worker::Choice& row : worker::Formats) {
        if (row.Label == selected) return row.Key;
    }
    return worker::kAllFormats;
}

bool FormView::publishedOnly() const {
    const QAbstractButton* version = versions->checkedButton();
    // checkedButton() is null until a version is ticked, and that counts as not published only.
    return version != nullptr && version->text() == kPublishedOnly;
}

std::string FormView::selectedYear() const { return year->currentText().toStdString(); }

// An empty result means nothing is chosen yet.
QString FormView::chosenText(const QComboBox* select) {
    if (select->currentIndex() < 0) return {};
    return select->currentText();
}

worker::Config FormView::config(const std::string& scanRoot, const std::string& destBase) const {
    worker::Config c;
    c.ScanRoot = scanRoot;
    c.Year = selectedYear();
    c.ProductType = productKey();
    c.Brands = brands->folders();
    c.Categories = categoryKeys().keys;
    c.Format = formatKey();
    // Spaces around the typed prefix are dropped, so " tq318 " becomes "tq318"; letter case is
    // left as typed.
    c.SkuPrefix = sku->text().trimmed().toStdString();
    c.CreateAdditional = family->isChecked();
    c.Published = publishedOnly();
    c.FlattenOutput = flatten->isChecked();
    c.DestBase = destBase;
    return c;
}

}  // namespace pixhaul::ui
