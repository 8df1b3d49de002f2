#include "worker/planning/walk.h"

#include <algorithm>

#include "worker/base/paths.h"
#include "worker/base/text.h"
#include "worker/filespace/folder_reader.h"
#include "worker/filespace/mount_rule.h"
#include "worker/planning/bounded_listing.h"
#include "worker/planning/listing.h"
#include "worker/planning/plan.h"
#include "worker/planning/safe_name.h"
#include "worker/planning/select.h"

namespace pixhaul::worker {

namespace {

constexpr const char* kPpidBase = "product_images/web_thumbnails";

// Entries that repeat an earlier one are dropped; the first place counts.
std::vector<std::string> distinct(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& item : items)
        if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    return out;
}

std::string couldNotRead(const std::string& dir, const Error& err) {
    return "could not read " + shownText(dir) + ": " + err.text();
}

// Fields of one walk: the settings and the reads' notes.
class Walker {
  public:
    Walker(const Config& config, BoundedListing& listing, std::vector<std::string>*& notes,
           const PlanProgressFn& onSku)
        : config_(config),
          listing_(listing),
          notes_(notes),
          year_(trimSpace(config.Year)),
          prefix_(toLowerText(trimSpace(config.SkuPrefix))),
          folders_(categoryFoldersOf(config)),
          onSku_(onSku) {}

    Error walkBrand(const std::stop_token& cancel, const std::string& brand, BrandWalk& out);

  private:
    void tell() const {
        if (onSku_) onSku_(skusRead_, skusFound_);
    }
    Error readFolder(const std::string& skuDir, const CategoryFolder& folder, ImageRead& out);

    const Config& config_;
    BoundedListing& listing_;
    std::vector<std::string>*& notes_;  // where the listing's notes go
    const std::string year_;
    const std::string prefix_;
    const std::vector<CategoryFolder> folders_;
    const PlanProgressFn& onSku_;
    std::int64_t skusRead_ = 0;
    std::int64_t skusFound_ = 0;
};

Error Walker::walkBrand(const std::stop_token& cancel, const std::string& brand, BrandWalk& out) {
    const std::string& type = config_.ProductType;
    const std::string dir = productTypeDir(config_.ScanRoot, year_, brand, type);
    notes_ = &out.notes;
    PathInfo info;
    if (Error err = listing_.infoOf(dir, info)) return err;
    if (!info.readable || info.kind != EntryKind::Folder) {
        out.notes.push_back(brand + " has no " + type + " folder in " + year_ + ", skipped");
        return {};
    }
    SkuList skus;
    if (Error err = listing_.listSkus(dir, prefix_, skus)) return err;
    if (skus.outside) return {};
    if (skus.error) {
        out.notes.push_back(couldNotRead(dir, skus.error));
        return {};
    }
    if (skus.names.empty() && !prefix_.empty())
        out.notes.push_back(brand + "/" + type + " has no SKU folders matching prefix " +
                            quoteText(prefix_));
    skusFound_ += static_cast<std::int64_t>(skus.names.size());
    tell();
    out.skus.reserve(skus.names.size());
    for (std::string& sku : skus.names) {
        if (cancel.stop_requested()) return ErrCancelled;
        SkuWalk& walked = out.skus.emplace_back();
        walked.name = std::move(sku);
        walked.folders.resize(folders_.size());
        const std::string skuDir = joinElements(dir, {walked.name});
        for (std::size_t i = 0; i < folders_.size(); ++i)
            if (Error err = readFolder(skuDir, folders_[i], walked.folders[i])) return err;
        ++skusRead_;
        tell();
    }
    return {};
}

Error Walker::readFolder(const std::string& skuDir, const CategoryFolder& folder, ImageRead& out) {
    notes_ = &out.notes;
    if (folder.category == kPpidCategory) {
        // PPID exports are taken as they are: every image whose stem has no lower-case letter.
        out.folder = joinElements(joinPath(skuDir, kPpidBase), {folder.ppidFolder});
        ImageList images;
        if (Error err = listing_.readImages(out.folder, config_.Format, images)) return err;
        if (images.error) {
            out.notes.push_back(couldNotRead(out.folder, images.error));
            return {};
        }
        for (std::string& name : images.names) {
            if (!isUpperStem(name)) continue;
            out.stamps.push_back(images.stamps.at(name));
            out.names.push_back(std::move(name));
        }
        return {};
    }
    const std::string src = joinPath(skuDir, categoryDirs.at(folder.category));
    SourceChoice chosen;
    if (Error err = listing_.selectSource(src, config_.Format, config_.Published, chosen))
        return err;
    if (chosen.error) out.notes.push_back(couldNotRead(src, chosen.error));
    out.folder = std::move(chosen.folder);
    out.stamps.reserve(chosen.names.size());
    for (const std::string& name : chosen.names) out.stamps.push_back(chosen.stamps.at(name));
    out.names = std::move(chosen.names);
    return {};
}

Error walkInto(const std::stop_token& cancel, const Config& config,
               std::chrono::milliseconds listingBound, const PlanProgressFn& onSku,
               SourceWalk& out) {
    if (Error err = validate(config)) return err;
    std::vector<std::string>* notes = nullptr;
    BoundedListing listing(cancel, listingBound, config.ScanRoot, [&notes](std::string text) {
        if (notes) notes->push_back(std::move(text));
    });
    MountRead mount;
    if (Error err = listing.readMount(config.ScanRoot, mount)) return err;
    if (!mount.mounted || !mount.folder) return ErrNotConnected;
    Walker walker(config, listing, notes, onSku);
    const std::vector<std::string> brands = distinct(config.Brands);
    out.brands.resize(brands.size());
    for (std::size_t i = 0; i < brands.size(); ++i)
        if (Error err = walker.walkBrand(cancel, brands[i], out.brands[i])) return err;
    return {};
}

}  // namespace

std::vector<CategoryFolder> categoryFoldersOf(const Config& config) {
    std::vector<CategoryFolder> out;
    for (const std::string& category : distinct(config.Categories)) {
        if (category != kPpidCategory) {
            out.push_back({category, {}});
            continue;
        }
        for (const std::string& sub : ppidFolders) out.push_back({category, sub});
    }
    return out;
}

SourceWalk walkFilespace(std::stop_token cancel, const Config& config,
                         std::chrono::milliseconds listingBound, const PlanProgressFn& onSku) {
    SourceWalk out;
    out.error = walkInto(cancel, config, listingBound, onSku, out);
    if (out.error) out.brands.clear();
    return out;
}

}  // namespace pixhaul::worker
