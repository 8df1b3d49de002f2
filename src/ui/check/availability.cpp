// The per-year availability cache as the form sees it: which brands the selected year has
// (pushed into the brand picker) and whether "Fans" is offered in the product type select.
#include <QStringList>
#include <algorithm>
#include <vector>

#include "ui/brands/brand_picker.h"
#include "ui/check/check_flow.h"
#include "ui/drive/scan.h"
#include "ui/form/form_view.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {

namespace {

bool holdsTrue(const std::optional<std::map<std::string, bool>>& map, const std::string& key) {
    if (!map) return false;
    const auto it = map->find(key);
    return it != map->end() && it->second;
}

QString labelOf(const std::string& key) {
    return QString::fromStdString(worker::ProductTypeLabel(key));
}

}  // namespace

CachedAvail CheckFlow::availability() { return availCache_.lookup(parts_.form->selectedYear()); }

void CheckFlow::applyAvailability() {
    const CachedAvail entry = availability();
    if (entry.found && driveState() == driveConnected) {
        parts_.form->setBrandAvailability(
            [present = entry.avail.brands](const std::string& folder) {
                return holdsTrue(present, folder);
            });
    } else {
        parts_.form->setBrandAvailability({});  // undetermined: no brand is missing
    }
    refreshProductTypes();
}

void CheckFlow::refreshProductTypes() {
    QStringList labels{labelOf(worker::kLuminaires)};
    const CachedAvail entry = availability();
    bool fans = !entry.found || driveState() != driveConnected;  // undetermined: offer both
    if (!fans) {
        const std::vector<std::string> chosen = parts_.form->brands->folders();
        fans = std::any_of(chosen.begin(), chosen.end(), [&](const std::string& folder) {
            return holdsTrue(entry.avail.types, fansKey(folder));
        });
    }
    if (fans) labels << labelOf(worker::kFans);
    parts_.form->offerProductTypes(labels);
    updateSummary();
}

}  // namespace pixhaul::ui
