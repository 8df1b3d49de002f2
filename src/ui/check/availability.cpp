// The per-year availability cache as the form sees it: which brands the selected year has
// for the chosen product type (pushed into the brand picker: a brand without that type's
// folder is missing as a brand without a folder is) and whether "Fans" is offered in the
// product type select.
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

// The year has the brand's folder and, in it, the product type's folder (any type while
// none is chosen).
bool offers(const yearAvail& avail, const std::string& folder, const std::string& type) {
    if (!holdsTrue(avail.brands, folder)) return false;
    return type.empty() || holdsTrue(avail.types, typeKey(folder, type));
}

// A brand the year has with fans and without luminaires: with luminaires chosen it cannot be
// chosen, so only "Fans" reaches it.
bool onlyFans(const yearAvail& avail, const std::string& folder) {
    return holdsTrue(avail.brands, folder) && holdsTrue(avail.types, fansKey(folder)) &&
           !holdsTrue(avail.types, typeKey(folder, worker::kLuminaires));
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
            [avail = entry.avail](const std::string& folder, const std::string& type) {
                return offers(avail, folder, type);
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
        if (!fans && entry.avail.brands) {
            fans =
                std::any_of(entry.avail.brands->begin(), entry.avail.brands->end(),
                            [&](const auto& brand) { return onlyFans(entry.avail, brand.first); });
        }
    }
    if (fans) labels << labelOf(worker::kFans);
    parts_.form->offerProductTypes(labels);
    updateSummary();
}

}  // namespace pixhaul::ui
