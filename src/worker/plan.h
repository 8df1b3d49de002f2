#pragma once
// Planning: turns a job's settings into the complete, ordered list of files to copy with
// unique destination paths, before a byte is copied. Reads the filespace only; keeps no
// state between calls. Runs on the copy run's background task.

#include <cstdint>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "catalog.h"
#include "error.h"

namespace pixhaul::worker {

struct planResult {
    std::vector<PlannedCopy> files;
    std::int64_t skuCount = 0;
    std::int64_t totalBytes = 0;
    std::vector<std::string> notes;
    std::vector<std::string> categoryOf;  // parallel to files
    std::vector<std::string> skuOf;       // parallel to files: brand + "/" + SKU folder
    std::vector<std::string> scopes;      // one per Config.Brands entry
};

// On an error (validation, ErrNotConnected, ErrCancelled) `out` is not to be used.
Error plan(std::stop_token cancel, const Config& config, planResult& out);

// root/year/products/brand/productType
std::string productTypeDir(const std::string& root, const std::string& year,
                           const std::string& brand, const std::string& productType);

// Lower-case destination paths already handed out within one plan.
using reservedPaths = std::set<std::string>;

std::string resolveCollision(const std::string& path, std::int64_t size, reservedPaths& reserved,
                             bool checkDisk);

}  // namespace pixhaul::worker
