// The form's current choices turned back into catalogue keys. UI thread: they read widgets.
#include <QCheckBox>
#include <QComboBox>

#include "ui/app.h"
#include "worker/catalog.h"

namespace pixhaul::ui {

chosenCategories app::categoryKeys() const {
    chosenCategories chosen;
    const auto rows = std::min(worker::Categories.size(), static_cast<size_t>(categories.size()));
    for (size_t i = 0; i < rows; ++i) {
        if (!categories[static_cast<qsizetype>(i)]->isChecked()) continue;
        chosen.keys.push_back(worker::Categories[i].Key);
        chosen.labels.push_back(worker::Categories[i].Label);
    }
    return chosen;
}

std::string app::productKey() const {
    if (product == nullptr) return {};
    const std::string selected = product->currentText().toStdString();
    for (const std::string& key : worker::ProductTypes) {
        if (worker::ProductTypeLabel(key) == selected) return key;
    }
    return {};
}

std::string app::formatKey() const {
    const std::string selected = format != nullptr ? format->currentText().toStdString() : "";
    for (const worker::Choice& row : worker::Formats) {
        if (row.Label == selected) return row.Key;
    }
    return worker::kAllFormats;
}

}  // namespace pixhaul::ui
