#include "worker/planning/probes.h"

#include <filesystem>
#include <system_error>

#include "worker/base/catalog.h"
#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/filespace/mount_rule.h"
#include "worker/planning/plan.h"

#ifndef PIXHAUL_MOUNT_POINT
#error "PIXHAUL_MOUNT_POINT must be defined by the build"
#endif

namespace pixhaul::worker {

namespace fs = std::filesystem;

std::string mountPoint() { return PIXHAUL_MOUNT_POINT; }

MountStatus DetectMount() { return DetectMount(mountPoint()); }

MountStatus DetectMount(const std::string& mountPoint) {
    // Whether it is a folder is planning's question, asked by the same rule.
    return {readMount(mountPoint).mounted, mountPoint};
}

bool dirExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // Follows symbolic links, so a link to a folder counts as a folder. With `ec` a failed lookup
    // gives false here instead of throwing.
    const fs::file_status st = fs::status(longPath(pathOf(path)), ec);
    return !ec && fs::is_directory(st);
}

bool BrandAvailable(const std::string& root, const std::string& year, const std::string& brand) {
    const fs::path dir = pathOf(root) / pathOf(year) / "products" / pathOf(brand);
    return dirExists(textOf(dir));
}

bool ProductTypeAvailable(const std::string& root, const std::string& year,
                          const std::string& brand, const std::string& productType) {
    // Planner::planBrand builds its folder with the same function, so both look in the same place
    // for the same arguments.
    return dirExists(productTypeDir(root, year, brand, productType));
}

DestBase destBaseFor(const std::string& home, const std::string& desktop) {
    if (home.empty()) return {{}, Error::message("the home folder is unknown")};
    const std::string homeDesktop = textOf(pathOf(home) / "Desktop");
    // An empty `desktop` fails dirExists, so the loop moves on to Desktop under home.
    for (const std::string& candidate : {desktop, homeDesktop}) {
        if (dirExists(candidate)) return {textOf(pathOf(candidate) / kDestFolderName), {}};
    }
    return {textOf(pathOf(home) / kDestFolderName), {}};
}

DestBase DefaultDestBase() {
    const std::string home = userHome();
    if (home.empty()) return {{}, Error::message("the home folder is unknown")};
    return destBaseFor(home, systemDesktop());
}

}  // namespace pixhaul::worker
