/*
 * Asks for the mount first and hands the root it reported to the later probes, whose answers fill
 * the two maps of the outcome. An early return means one of two things: a probe ran out of time,
 * so the outcome is not ok, or there was no mount or no year, which is a finished answer.
 */
#include "ui/drive/scan.h"

#include <map>

#include "ui/drive/bounded.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {

std::string typeKey(const std::string& brandFolder, const std::string& productType) {
    return brandFolder + "/" + productType;
}

std::string fansKey(const std::string& brandFolder) { return typeKey(brandFolder, worker::kFans); }

CheckOutcome scan(const probe& p, const std::string& year,
                  std::chrono::steady_clock::duration timeout) {
    const BoundedResult<mount> m = bounded(timeout, [detect = p.detect] { return detect(); });
    if (!m.ok) return {};
    // The maps stay absent here instead of empty, so a reader can tell "not probed" from "probed
    // and not there".
    if (!m.value.ok || year.empty()) {
        return {{.connected = m.value.ok, .root = m.value.root, .avail = {}}, true};
    }

    const std::string& root = m.value.root;
    std::map<std::string, bool> brands;
    std::map<std::string, bool> types;
    for (const worker::BrandGroup& group : worker::BrandGroups) {
        for (const worker::Brand& brand : group.Brands) {
            const BoundedResult<bool> present =
                bounded(timeout, [avail = p.brandAvail, root, year, folder = brand.Folder] {
                    return avail(root, year, folder);
                });
            if (!present.ok) return {};
            brands[brand.Folder] = present.value;
            // A missing brand gets no entries in types: its type keys are absent, not false.
            if (!present.value) continue;

            for (const std::string& type : worker::ProductTypes) {
                const BoundedResult<bool> there =
                    bounded(timeout, [avail = p.typeAvail, root, year, folder = brand.Folder,
                                      type] { return avail(root, year, folder, type); });
                if (!there.ok) return {};
                types[typeKey(brand.Folder, type)] = there.value;
            }
        }
    }
    return {{.connected = true, .root = root, .avail = {std::move(brands), std::move(types)}},
            true};
}

}  // namespace pixhaul::ui
