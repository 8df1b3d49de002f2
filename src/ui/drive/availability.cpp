// The per-year availability cache as the form sees it: which brands the selected year has
// (pushed into the brand picker) and whether "Fans" is offered in the product type select.
// UI thread: these read and change widgets.
#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>
#include <mutex>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/drive/scan.h"
#include "worker/catalog.h"

namespace pixhaul::ui {

namespace {

bool holdsTrue(const std::optional<std::map<std::string, bool>>& map, const std::string& key) {
    if (!map) return false;
    const auto it = map->find(key);
    return it != map->end() && it->second;
}

bool sameItems(const QComboBox& select, const QStringList& items) {
    if (select.count() != items.size()) return false;
    for (int i = 0; i < select.count(); ++i) {
        if (select.itemText(i) != items[i]) return false;
    }
    return true;
}

// Puts `items` into the select, keeping its selection when it is still offered. When it is
// not (or nothing was selected), the first item is selected the normal way, so the select's
// change handler runs; otherwise no handler runs.
void replaceOptions(QComboBox& select, const QStringList& items) {
    const QString current = select.currentText();
    const bool kept = select.currentIndex() >= 0 && items.contains(current);
    if (!sameItems(select, items)) {
        const QSignalBlocker quiet(select);
        select.clear();
        select.addItems(items);
        select.setCurrentIndex(kept ? static_cast<int>(items.indexOf(current)) : -1);
    }
    if (!kept && !items.isEmpty()) select.setCurrentIndex(0);
}

}  // namespace

cachedAvail app::availability() {
    const std::string selected = selectedYear();
    std::lock_guard lock(availMu);
    const auto it = cache.find(selected);
    if (it == cache.end()) return {};
    return {it->second, true};
}

void app::applyAvailability() {
    const cachedAvail entry = availability();
    if (brands != nullptr) {
        if (entry.found && driveState() == driveConnected) {
            brands->setAvailability([present = entry.avail.brands](const std::string& folder) {
                return holdsTrue(present, folder);
            });
        } else {
            brands->setAvailability({});  // undetermined: no brand is missing
        }
    }
    refreshProductTypes();
}

void app::refreshProductTypes() {
    QStringList items{QString::fromStdString(worker::ProductTypeLabel(worker::kLuminaires))};
    const cachedAvail entry = availability();
    bool fans = !entry.found || driveState() != driveConnected;  // undetermined: offer both
    if (!fans && brands != nullptr) {
        for (const std::string& folder : brands->folders()) {
            if (holdsTrue(entry.avail.types, fansKey(folder))) {
                fans = true;
                break;
            }
        }
    }
    if (fans) items << QString::fromStdString(worker::ProductTypeLabel(worker::kFans));
    if (product != nullptr) replaceOptions(*product, items);
    updateSummary();
}

}  // namespace pixhaul::ui
