#include "worker/planning/plan.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/name_key.h"
#include "worker/base/paths.h"
#include "worker/base/text.h"
#include "worker/planning/bounded_listing.h"
#include "worker/planning/listing.h"
#include "worker/planning/name_limit.h"
#include "worker/planning/safe_name.h"
#include "worker/planning/select.h"
#include "worker/planning/walk.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScopeSep = " \xE2\x80\xBA ";  // U+203A between spaces
constexpr const char* kProductsFolder = "products";

// Entries that repeat an earlier one are dropped; the first place counts.
std::vector<std::string> distinct(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& item : items)
        if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    return out;
}

std::string fileNameOf(const std::string& path);

// A folder whose listing the walk gave up while the filespace answered.
std::string unansweredNote(const std::string& dir) {
    return "LucidLink did not answer while " + shownText(dir) + " was read; its files are left out";
}

// Fields of one plan call: the settings, the result being built and the reserved set.
class Planner {
  public:
    Planner(const Config& config, planResult& out, BoundedListing& listing)
        : config_(config),
          out_(out),
          listing_(listing),
          year_(trimSpace(config.Year)),
          family_(config.CreateAdditional
                      ? familyFolderName(toLowerText(trimSpace(config.SkuPrefix)))
                      : std::string()),
          folders_(categoryFoldersOf(config)) {}

    // `spent` (may be null): the same brand's walk, whose reads go once planned.
    Error planBrand(const std::string& brand, const BrandWalk& walked, BrandWalk* spent);

  private:
    void note(std::string text) { out_.notes.push_back(std::move(text)); }
    void notes(const std::vector<std::string>& texts) {
        out_.notes.insert(out_.notes.end(), texts.begin(), texts.end());
    }
    // Once per name: a name from the filespace is saved under another.
    void noteSavedAs(const std::string& name, const std::string& saved);
    // The note of a file whose final name (`dest`, which was to be `wanted`) is not its own:
    // one its safe form `saved` gave it, or one it was given for a safe form had its name.
    void noteFinalName(const std::string& name, const std::string& saved, const std::string& wanted,
                       const std::string& dest);
    // The destination folder of one category folder's images; `savedSku`: the SKU folder's
    // name on the destination side.
    std::string destFolderOf(const CategoryFolder& folder, const std::string& savedSku,
                             const std::string& dest) const;
    // Fails only where a comparison of bytes meets a stop or a filespace that stopped
    // answering.
    Error add(const std::string& category, const std::string& key, const std::string& folder,
              const std::string& name, const FileStamp& stamp, const std::string& destFolder);
    NameRecord& recordOf(const std::string& destFolder);
    std::string sourceKey(const std::string& src) const;

    const Config& config_;
    planResult& out_;
    BoundedListing& listing_;
    const std::string year_;
    const std::string family_;
    const std::vector<CategoryFolder> folders_;
    ReservedPaths reserved_;
    std::set<std::string> savedAsNoted_;
    // The destination paths (as nameKeys) of files saved under a safe form of their name.
    std::set<std::string> safeFormsTaken_;
    // The SKU folder being planned, where its destination folder is named differently.
    std::string skuName_, skuSavedAs_;
};

Error Planner::planBrand(const std::string& brand, const BrandWalk& walked, BrandWalk* spent) {
    const std::string& type = config_.ProductType;
    out_.scopes.push_back(year_ + std::string(kScopeSep) + brand + std::string(kScopeSep) + type);
    notes(walked.notes);
    if (walked.unanswered) {
        const std::string dir = productTypeDir(config_.ScanRoot, year_, brand, type);
        note(unansweredNote(dir));
        out_.unanswered.push_back(brand + "/" + type);
    }
    out_.skuCount += static_cast<std::int64_t>(walked.skus.size());
    const std::string dest = joinElements(config_.DestBase, {year_, brand, type});
    for (std::size_t s = 0; s < walked.skus.size(); ++s) {
        const SkuWalk& sku = walked.skus[s];
        if (sku.unanswered) {
            note(unansweredNote(skuFolderOf(config_, brand, sku.name)));
            out_.unanswered.push_back(sku.name);
            continue;
        }
        const std::string key = brand + "/" + sku.name;
        skuName_ = sku.name;
        skuSavedAs_ = windowsSafeName(sku.name);
        const std::string skuDir = skuFolderOf(config_, brand, sku.name);
        for (std::size_t i = 0; i < folders_.size() && i < sku.folders.size(); ++i) {
            const ImageRead& read = sku.folders[i];
            notes(read.notes);
            if (read.empty()) continue;
            const std::string folder = folderOf(skuDir, folders_[i], read);
            const std::string destFolder = destFolderOf(folders_[i], skuSavedAs_, dest);
            for (std::size_t f = 0; f < read.size(); ++f)
                if (Error err = add(folders_[i].category, key, folder, std::string(read.name(f)),
                                    read.stamp(f), destFolder))
                    return err;
        }
        if (spent) std::vector<ImageRead>().swap(spent->skus[s].folders);
    }
    return {};
}

std::string Planner::destFolderOf(const CategoryFolder& folder, const std::string& savedSku,
                                  const std::string& dest) const {
    const std::string& category = folder.category;
    const std::string& sub = folder.ppidFolder;
    return config_.FlattenOutput ? joinElements(dest, {category, sub, family_})
                                 : joinElements(dest, {family_, savedSku, category, sub});
}

Error Planner::add(const std::string& category, const std::string& key, const std::string& folder,
                   const std::string& name, const FileStamp& stamp, const std::string& destFolder) {
    const std::string src = joinElements(folder, {name});
    // The SKU folder is part of the destination only without flattening.
    if (!config_.FlattenOutput) noteSavedAs(skuName_, skuSavedAs_);
    const std::string saved = windowsSafeName(name);
    NameRecord* record = config_.FlattenOutput ? &recordOf(destFolder) : nullptr;
    // Only a record asks which source a file is.
    const Placing placing{record ? sourceKey(src) : std::string(), stamp};
    Error compareErr;
    const SameBytesFn sameBytes = [&](const std::vector<std::string>& candidates) {
        std::vector<bool> same(candidates.size(), false);
        if (!compareErr) compareErr = listing_.sameBytes(src, candidates, same);
        return same;
    };
    const std::string dest =
        resolveCollision(joinElements(destFolder, {saved}), placing, reserved_, record, sameBytes);
    if (compareErr) return compareErr;
    noteFinalName(name, saved, joinElements(destFolder, {saved}), dest);
    out_.files.push_back({src, dest, stamp.size, stamp.modified});
    out_.categoryOf.push_back(category);
    out_.skuOf.push_back(key);
    out_.totalBytes += stamp.size;
    return {};
}

void Planner::noteFinalName(const std::string& name, const std::string& saved,
                            const std::string& wanted, const std::string& dest) {
    // A name of its own that a safe form took first is as surprising as a safe form.
    const bool safeFormTookIt = safeFormsTaken_.count(nameKey(wanted)) != 0;
    if (saved != name || safeFormTookIt) noteSavedAs(name, fileNameOf(dest));
    if (saved != name) safeFormsTaken_.insert(nameKey(dest));
}

void Planner::noteSavedAs(const std::string& name, const std::string& saved) {
    if (name == saved) return;
    std::string text = shownText(name) + " is saved as " + shownText(saved);
    if (savedAsNoted_.insert(text).second) note(std::move(text));
}

NameRecord& Planner::recordOf(const std::string& destFolder) {
    auto it = out_.nameRecords.find(destFolder);
    if (it == out_.nameRecords.end()) {
        it = out_.nameRecords.emplace(destFolder, NameRecord::load(destFolder)).first;
        if (it->second.state() == NameRecord::State::Unreadable)
            note("the list of names in " + shownText(destFolder) +
                 " was unreadable and was rebuilt");
    }
    return it->second;
}

// Below the filespace root, so a record survives the filespace being mounted elsewhere. A
// published image and the working file of the same name are one image: switching the
// version policy finds its name again instead of numbering a second copy.
std::string Planner::sourceKey(const std::string& src) const {
    fs::path rel = pathOf(src).lexically_relative(pathOf(config_.ScanRoot));
    if (rel.has_parent_path() && rel.parent_path().filename() == pathOf(kPublishedFolder))
        rel = rel.parent_path().parent_path() / rel.filename();
    const std::u8string text = rel.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string fileNameOf(const std::string& path) { return textOf(pathOf(path).filename()); }

std::string siblingOf(const std::string& path, const std::string& name) {
    return textOf(pathOf(path).parent_path() / pathOf(name));
}

// `name` with the number n: "stem_n.ext", the stem shortened where the whole would not fit.
std::string numberedName(const std::string& name, std::int64_t n) {
    const NameParts parts = splitName(name);
    return fitName(parts.stem, "_" + std::to_string(n) + parts.ext);
}

// `path` with its file name numbered; the folder part stays exactly as it is.
std::string numberedPath(const std::string& path, std::int64_t n) {
    const std::string name = fileNameOf(path);
    return path.substr(0, path.size() - name.size()) + numberedName(name, n);
}

// The n of a name "..._n.ext" (n without leading zeros); 0 when it has none.
std::int64_t numberIn(const std::string& name) {
    const std::string stem = splitName(name).stem;
    const std::size_t sep = stem.find_last_of('_');
    if (sep == std::string::npos) return 0;
    const std::string_view digits = std::string_view(stem).substr(sep + 1);
    if (digits.empty() || digits.size() > 18 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(std::string(digits));
}

// `name` is the file name of `path` or one of its numbered forms, in any letter case. A
// recorded name is taken only then, so a record cannot lead a file anywhere else.
bool isNameFor(const std::string& path, const std::string& name) {
    const std::string own = fileNameOf(path);
    const std::string candidate = nameKey(name);
    if (candidate == nameKey(own)) return true;
    const std::int64_t n = numberIn(name);
    return n > 0 && nameKey(numberedName(own, n)) == candidate;
}

// What a candidate name is for the file being placed: another's, its own, or (for a file
// of its size that no record vouches for) its own only if the bytes agree.
enum class Claim { Taken, Free, IfSameBytes };

Claim claimOf(const std::string& path, const Placing& file, const NameRecord& record) {
    const PathStamp there = readStamp(longPath(pathOf(path)));
    if (const std::string* holder = record.sourceOf(fileNameOf(path)))
        return *holder == file.source && there.kind != PathKind::Other ? Claim::Free : Claim::Taken;
    switch (there.kind) {
        case PathKind::Missing:
            return Claim::Free;
        case PathKind::Regular:
            return there.stamp.size == file.stamp.size ? Claim::IfSameBytes : Claim::Taken;
        case PathKind::Other:
            break;
    }
    return Claim::Taken;
}

}  // namespace

std::string productTypeDir(const std::string& root, const std::string& year,
                           const std::string& brand, const std::string& productType) {
    return joinElements(root, {year, kProductsFolder, brand, productType});
}

std::string familyFolderName(const std::string& prefix) {
    if (prefix.empty()) return {};
    std::string name;
    for (char c : prefix) name += forbiddenInName(static_cast<unsigned char>(c)) ? '_' : c;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return "_";
    if (isDeviceName(name)) return "_" + name;
    return name;
}

std::string resolveCollision(const std::string& path, const Placing& file, ReservedPaths& reserved,
                             NameRecord* record, const SameBytesFn& sameBytes) {
    // Files whose bytes decide: those of the names tried in turn below, up to the first that
    // is free anyway, compared with the source in one read of it.
    std::set<std::string> sameAsSource;
    if (record) {
        std::vector<std::string> toCompare;
        for (std::int64_t n = 0;; ++n) {
            const std::string candidate = n == 0 ? path : numberedPath(path, n);
            if (reserved.count(nameKey(candidate)) != 0) continue;
            const Claim claim = claimOf(candidate, file, *record);
            if (claim == Claim::Free) break;
            if (claim == Claim::IfSameBytes) toCompare.push_back(candidate);
        }
        if (!toCompare.empty() && sameBytes) {
            const std::vector<bool> same = sameBytes(toCompare);
            for (std::size_t i = 0; i < toCompare.size() && i < same.size(); ++i)
                if (same[i]) sameAsSource.insert(toCompare[i]);
        }
    }
    const auto isFree = [&](const std::string& candidate) {
        if (reserved.count(nameKey(candidate)) != 0) return false;
        if (!record) return true;
        const Claim claim = claimOf(candidate, file, *record);
        return claim == Claim::Free ||
               (claim == Claim::IfSameBytes && sameAsSource.count(candidate) != 0);
    };
    const std::string* recorded = record ? record->nameOf(file.source) : nullptr;
    std::string result = path;
    if (recorded && isNameFor(path, *recorded) && isFree(siblingOf(path, *recorded))) {
        result = siblingOf(path, *recorded);
    } else if (!isFree(result)) {
        for (std::int64_t n = 1;; ++n) {
            result = numberedPath(path, n);
            if (isFree(result)) break;
        }
    }
    reserved.insert(nameKey(result));
    if (record) record->assign(fileNameOf(result), file.source);
    return result;
}

namespace {

// Room for every file of the walk at once: lists grown one doubling at a time would leave
// the room they grew out of unused beside them.
void reserveFor(const SourceWalk& walk, planResult& out) {
    std::size_t files = 0;
    for (const BrandWalk& brand : walk.brands)
        for (const SkuWalk& sku : brand.skus)
            for (const ImageRead& read : sku.folders) files += read.size();
    out.files.reserve(files);
    out.categoryOf.reserve(files);
    out.skuOf.reserve(files);
}

// `spent` (may be null): `walk` itself, to be let go of as it is planned.
Error planInto(const std::stop_token& cancel, const Config& config, const SourceWalk& walk,
               SourceWalk* spent, std::chrono::milliseconds listingBound, planResult& out) {
    if (walk.error) return walk.error;
    // Only a comparison of bytes reads the filespace here; it makes no notes.
    BoundedListing listing(cancel, listingBound, config.ScanRoot, {});
    reserveFor(walk, out);
    Planner p(config, out, listing);
    const std::vector<std::string> brands = distinct(config.Brands);
    for (std::size_t i = 0; i < brands.size() && i < walk.brands.size(); ++i)
        if (Error err = p.planBrand(brands[i], walk.brands[i], spent ? &spent->brands[i] : nullptr))
            return err;
    return {};
}

}  // namespace

planResult planFrom(std::stop_token cancel, const Config& config, const SourceWalk& walk,
                    std::chrono::milliseconds listingBound) {
    planResult out;
    out.error = planInto(cancel, config, walk, nullptr, listingBound, out);
    return out;
}

planResult plan(std::stop_token cancel, const Config& config,
                std::chrono::milliseconds listingBound, const PlanProgressFn& onSku) {
    // The walk's reads go as they are planned, so the two are never held whole at once.
    SourceWalk walk = walkFilespace(cancel, config, listingBound, onSku);
    planResult out;
    out.error = planInto(cancel, config, walk, &walk, listingBound, out);
    return out;
}

}  // namespace pixhaul::worker
