#pragma once
// The engine's small questions to the file system outside a copy run: is the filespace
// mounted, does a brand or product type folder exist for a year, and where copies go by
// default. Each call reads only, keeps no state and has no time limit of its own (a hung
// filespace blocks the caller, which bounds the wait). Safe to call from any thread.

#include <string>

#include "worker/base/error.h"

namespace pixhaul::worker {

struct MountStatus {
    bool mounted = false;
    std::string path;  // the mount point, whether mounted or not
};

// The one mount point the program knows (fixed at build time).
std::string mountPoint();

// Whether the filespace is mounted at the built-in mount point, by the rule of
// filespace/mount_rule.h.
MountStatus DetectMount();
// The same probe for another mount point (tests inject their own folder).
MountStatus DetectMount(const std::string& mountPoint);

// True when the file information of `path` can be read and says it is a folder.
bool dirExists(const std::string& path);

// root/year/products/brand is a folder.
bool BrandAvailable(const std::string& root, const std::string& year, const std::string& brand);
// root/year/products/brand/productType is a folder.
bool ProductTypeAvailable(const std::string& root, const std::string& year,
                          const std::string& brand, const std::string& productType);

struct DestBase {
    std::string path;  // empty when `error` is set
    Error error;
};

// `pix-hauled` in the Desktop folder, else in the home folder. Fails only when the home
// folder is unknown. Creates nothing.
DestBase DefaultDestBase();
// The choice behind DefaultDestBase for a given home and known-folder Desktop (either may
// be empty).
DestBase destBaseFor(const std::string& home, const std::string& desktop);

// The current user's Desktop folder as the platform knows it, or empty text.
std::string systemDesktop();
// The current user's home (profile) folder, or empty text when it cannot be determined.
std::string userHome();

}  // namespace pixhaul::worker
