/*
 * Boils a plan down to three folder strings per file, kept under one lock, so that a file's plan
 * index is enough to find them later.
 */
#include "ui/activity/file_folders.h"

#include <filesystem>

#include "worker/base/paths.h"

namespace pixhaul::ui {

std::string skuFolderOf(const std::string& src) {
    std::filesystem::path sku;
    std::string found;
    for (const std::filesystem::path& element : worker::pathOf(src)) {
        // The last match wins: A/product_images/B/product_images/x.tif gives B. A leading
        // product_images has no folder before it and is passed over.
        if (element == "product_images" && !sku.empty()) found = worker::textOf(sku);
        sku = element;
    }
    return found;
}

void PlanIndex::setPlan(const std::vector<worker::PlannedCopy>& files) {
    worker::MutexLock lock(mu_);
    byIndex_.clear();
    for (const worker::PlannedCopy& f : files)
        byIndex_.push_back({worker::textOf(worker::pathOf(f.Src).parent_path()),
                            worker::textOf(worker::pathOf(f.Dest).parent_path()),
                            skuFolderOf(f.Src)});
}

void PlanIndex::clear() {
    worker::MutexLock lock(mu_);
    byIndex_.clear();
}

std::optional<FileFolders> PlanIndex::foldersOf(std::int64_t index) const {
    worker::MutexLock lock(mu_);
    // The sign is tested before the cast, which would turn -1 into a huge size.
    if (index < 0 || static_cast<std::size_t>(index) >= byIndex_.size()) return std::nullopt;
    return byIndex_[static_cast<std::size_t>(index)];
}

}  // namespace pixhaul::ui
