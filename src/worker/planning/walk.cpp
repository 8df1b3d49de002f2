#include "worker/planning/walk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "worker/base/paths.h"
#include "worker/base/text.h"
#include "worker/filespace/file_limit.h"
#include "worker/filespace/folder_reader.h"
#include "worker/filespace/mount_rule.h"
#include "worker/planning/bounded_listing.h"
#include "worker/planning/listing.h"
#include "worker/planning/plan.h"
#include "worker/planning/read_pool.h"
#include "worker/planning/safe_name.h"
#include "worker/planning/select.h"
#include "worker/planning/walk_tuner.h"

namespace pixhaul::worker {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPpidBase = "product_images/web_thumbnails";
// Reads in flight at most, whatever the filespace would take.
constexpr int kMostReads = 64;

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

// What the reads need of the job, copied into each, so that a read given up holds nothing
// of the caller's.
struct JobView {
    explicit JobView(const Config& config)
        : root(config.ScanRoot),
          year(trimSpace(config.Year)),
          type(config.ProductType),
          prefix(toLowerText(trimSpace(config.SkuPrefix))),
          format(config.Format),
          published(config.Published) {}

    std::string root, year, type, prefix, format;
    bool published;
};

// The mount, and the reader of the filespace it holds.
struct MountAnswer {
    MountRead mount;
    std::shared_ptr<const FilespaceReader> reader;
};

void readMountOf(const std::string& root, const AnsweredFn& alive, MountAnswer& out) {
    out.mount = readMount(root);
    if (!out.mount.mounted || !out.mount.folder) return;
    alive();
    out.reader = std::make_shared<const FilespaceReader>(root, NoteFn());
}

struct BrandAnswer {
    BrandWalk walk;
    std::vector<std::string> skus;
    bool listed = false;  // its SKU folders were listed (their count is news)
    Error refused;        // see refusal
};

// A listing refused for want of descriptors, once the reader's own tries have passed, ends
// the walk with that error: it must never read as a folder without files.
Error refusal(const std::string& dir, const Error& err) {
    return outOfDescriptors(err) ? Error::message(couldNotRead(dir, err)) : Error{};
}

void listBrand(const FilespaceReader& base, const JobView& job, const std::string& brand,
               const AnsweredFn& alive, BrandAnswer& out) {
    std::vector<std::string>& notes = out.walk.notes;
    const std::string dir = productTypeDir(job.root, job.year, brand, job.type);
    const PathInfo info = infoOf(dir);
    alive();
    if (!info.readable || info.kind != EntryKind::Folder) {
        notes.push_back(brand + " has no " + job.type + " folder in " + job.year + ", skipped");
        return;
    }
    const FilespaceReader reader =
        base.withNotes([&notes](std::string text) { notes.push_back(std::move(text)); });
    SkuList skus = reader.listSkus(dir, job.prefix, alive);
    if (skus.outside) return;
    if (skus.error) {
        out.refused = refusal(dir, skus.error);
        if (!out.refused) notes.push_back(couldNotRead(dir, skus.error));
        return;
    }
    if (skus.names.empty() && !job.prefix.empty())
        notes.push_back(brand + "/" + job.type + " has no SKU folders matching prefix " +
                        quoteText(job.prefix));
    out.skus = std::move(skus.names);
    out.listed = true;
}

void keep(const std::vector<std::string>& names, const std::map<std::string, FileStamp>& stamps,
          ImageRead& out) {
    std::size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size();
    out.reserve(names.size(), bytes);
    for (const std::string& name : names) out.add(name, stamps.at(name));
}

// Runs on a read's thread, which may outlive the program's globals: it uses only what it is
// handed.
void readCategoryFolder(const FilespaceReader& base, const JobView& job, const std::string& skuDir,
                        const CategoryFolder& folder, const AnsweredFn& alive, ImageRead& out,
                        Error& refused) {
    const FilespaceReader reader =
        base.withNotes([&out](std::string text) { out.notes.push_back(std::move(text)); });
    if (folder.category == kPpidCategory) {
        // PPID exports are taken as they are: every image whose stem has no lower-case letter.
        const std::string dir = joinPath(skuDir, folder.below);
        const auto upperStems = [](const std::vector<std::string>& names) {
            std::vector<std::string> kept;
            for (const std::string& name : names)
                if (isUpperStem(name)) kept.push_back(name);
            return kept;
        };
        ImageList images = reader.readImages(dir, job.format, alive, upperStems);
        if (images.error) {
            if (!refused) refused = refusal(dir, images.error);
            out.notes.push_back(couldNotRead(dir, images.error));
            return;
        }
        keep(images.names, images.stamps, out);
        return;
    }
    const std::string src = joinPath(skuDir, folder.below);
    SourceChoice chosen = reader.selectSource(src, job.format, job.published, alive);
    if (chosen.error) {
        if (!refused) refused = refusal(src, chosen.error);
        out.notes.push_back(couldNotRead(src, chosen.error));
    }
    out.published = chosen.folder != src;
    keep(chosen.names, chosen.stamps, out);
}

// One walk: its reads handed to a pool, many at once, and their answers put in their
// places in the walk as they come, whatever their order.
class Walker {
  public:
    Walker(const std::stop_token& cancel, const Config& config,
           std::chrono::milliseconds listingBound, const PlanProgressFn& onSku, SourceWalk& out)
        : cancel_(cancel),
          bound_(listingBound),
          config_(config),
          job_(std::make_shared<const JobView>(config)),
          brands_(distinct(config.Brands)),
          folders_(std::make_shared<const std::vector<CategoryFolder>>(categoryFoldersOf(config))),
          onSku_(onSku),
          tuner_(tunerLimits()),
          pool_(cancel, listingBound, tuner_.limit()),
          out_(out) {}

    Error walk();

  private:
    // A read under way: a brand's listing, or the chosen category folders of one SKU folder.
    struct Pending {
        std::size_t brand = 0;
        std::size_t sku = 0;
        std::shared_ptr<BrandAnswer> listing;
        std::shared_ptr<std::vector<ImageRead>> folders;
        std::shared_ptr<Error> refused;  // of the folders' reads
    };
    // How far the reads of one brand's SKU folders have been handed over.
    struct BrandProgress {
        bool listed = false;
        std::size_t nextSku = 0;
    };

    static WalkTunerLimits tunerLimits();
    void tell() const {
        if (onSku_) onSku_(skusRead_, skusFound_);
    }
    Error readMountFirst();
    void listBrands();
    void handOver();
    bool handOverNext();
    Error take(std::uint64_t id);
    void takeListing(const Pending& p);
    void takeFolders(const Pending& p);
    Error passOver(const std::vector<std::uint64_t>& hung);
    Error filespaceAnswers();

    const std::stop_token cancel_;
    const std::chrono::milliseconds bound_;
    const Config& config_;
    const std::shared_ptr<const JobView> job_;
    const std::vector<std::string> brands_;
    const std::shared_ptr<const std::vector<CategoryFolder>> folders_;
    const PlanProgressFn& onSku_;
    WalkTuner tuner_;
    ReadPool pool_;
    SourceWalk& out_;
    const Clock::time_point began_ = Clock::now();
    std::shared_ptr<const FilespaceReader> reader_;
    std::vector<BrandProgress> progress_;
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::uint64_t nextId_ = 0;
    std::int64_t skusRead_ = 0;
    std::int64_t skusFound_ = 0;
    std::int64_t skusAnswered_ = 0;  // SKU folders whose reads answered
    std::int64_t unanswered_ = 0;    // listings given up, their folders left out
};

WalkTunerLimits Walker::tunerLimits() {
    WalkTunerLimits limits;
    limits.most = listingsUnder(openFileLimit(), kMostReads);
    limits.start = std::min(limits.start, limits.most);
    return limits;
}

Error Walker::walk() {
    if (Error err = readMountFirst()) return err;
    out_.brands.resize(brands_.size());
    progress_.resize(brands_.size());
    listBrands();
    std::vector<std::uint64_t> ended, hung;
    while (pool_.outstanding() > 0) {
        if (Error err = pool_.wait(ended, hung)) return err;
        for (std::uint64_t id : ended)
            if (Error err = take(id)) return err;
        if (Error err = passOver(hung)) return err;
        if (tuner_.observe(Clock::now() - began_, pool_.totals())) pool_.setLimit(tuner_.limit());
        handOver();
    }
    // Not one SKU folder of the job answered: that is the filespace, not a folder.
    if (unanswered_ > 0 && skusAnswered_ == 0) return ErrStoppedResponding;
    return {};
}

// Listings that gave no answer for the bound: while the filespace itself answers, each
// leaves its folder out, said in the walk; when it does not, the walk ends.
Error Walker::passOver(const std::vector<std::uint64_t>& hung) {
    if (hung.empty()) return {};
    if (Error err = filespaceAnswers()) return err;
    for (std::uint64_t id : hung) {
        const auto it = pending_.find(id);
        if (it == pending_.end()) continue;
        const Pending p = std::move(it->second);
        pending_.erase(it);
        ++unanswered_;
        if (p.listing) {
            out_.brands[p.brand].unanswered = true;
            continue;
        }
        out_.brands[p.brand].skus[p.sku].unanswered = true;
        ++skusRead_;
        tell();
    }
    return {};
}

// Whether the filespace answers at all: its mount read, within the bound.
Error Walker::filespaceAnswers() {
    BoundedListing look(cancel_, bound_, job_->root, {});
    MountRead mount;
    if (Error err = look.readMount(job_->root, mount)) return err;
    if (!mount.mounted || !mount.folder) return ErrNotConnected;
    return {};
}

Error Walker::readMountFirst() {
    auto answer = std::make_shared<MountAnswer>();
    pool_.submit(nextId_++, [answer, root = job_->root](const AnsweredFn& alive) {
        readMountOf(root, alive, *answer);
    });
    std::vector<std::uint64_t> ended, hung;
    if (Error err = pool_.wait(ended, hung)) return err;
    if (!hung.empty()) return ErrStoppedResponding;
    if (!answer->mount.mounted || !answer->mount.folder) return ErrNotConnected;
    reader_ = answer->reader;
    return {};
}

void Walker::listBrands() {
    for (std::size_t b = 0; b < brands_.size(); ++b) {
        Pending p;
        p.brand = b;
        p.listing = std::make_shared<BrandAnswer>();
        pool_.submit(nextId_, [answer = p.listing, reader = reader_, job = job_,
                               brand = brands_[b]](const AnsweredFn& alive) {
            listBrand(*reader, *job, brand, alive, *answer);
        });
        pending_.emplace(nextId_++, std::move(p));
    }
}

// Keeps a few more reads handed over than run at once, so that no thread waits for the
// next; not all, so that what waits its turn stays small however many folders there are.
void Walker::handOver() {
    const std::size_t enough = static_cast<std::size_t>(tuner_.limit()) * 3 / 2 + 1;
    while (pool_.outstanding() < enough && handOverNext()) {
    }
}

// A SKU folder's category folders are read one after the other, on one thread: they share
// the SKU folder's path, which the system looks up once for them.
bool Walker::handOverNext() {
    for (std::size_t b = 0; b < progress_.size(); ++b) {
        BrandProgress& bp = progress_[b];
        const std::vector<SkuWalk>& skus = out_.brands[b].skus;
        if (!bp.listed || bp.nextSku >= skus.size()) continue;
        Pending p;
        p.brand = b;
        p.sku = bp.nextSku++;
        p.folders = std::make_shared<std::vector<ImageRead>>(folders_->size());
        p.refused = std::make_shared<Error>();
        const std::string skuDir = skuFolderOf(config_, brands_[b], skus[p.sku].name);
        pool_.submit(nextId_, [answer = p.folders, refused = p.refused, reader = reader_,
                               job = job_, folders = folders_, skuDir](const AnsweredFn& alive) {
            for (std::size_t f = 0; f < folders->size(); ++f)
                readCategoryFolder(*reader, *job, skuDir, (*folders)[f], alive, (*answer)[f],
                                   *refused);
        });
        pending_.emplace(nextId_++, std::move(p));
        return true;
    }
    return false;
}

Error Walker::take(std::uint64_t id) {
    const auto it = pending_.find(id);
    if (it == pending_.end()) return {};
    Pending p = std::move(it->second);
    pending_.erase(it);
    if (p.listing) {
        if (p.listing->refused) return p.listing->refused;
        takeListing(p);
    } else {
        if (*p.refused) return *p.refused;
        takeFolders(p);
    }
    pool_.letGo(std::move(p.listing));
    pool_.letGo(std::move(p.folders));
    return {};
}

void Walker::takeListing(const Pending& p) {
    BrandAnswer& answer = *p.listing;
    BrandWalk& brand = out_.brands[p.brand];
    brand.notes = std::move(answer.walk.notes);
    if (!answer.listed) return;
    BrandProgress& bp = progress_[p.brand];
    bp.listed = true;
    brand.skus.resize(answer.skus.size());
    for (std::size_t s = 0; s < answer.skus.size(); ++s)
        brand.skus[s].name = answer.skus[s];  // copied onto this thread, as a read's images are
    skusFound_ += static_cast<std::int64_t>(answer.skus.size());
    tell();
}

// The reads are copied, not moved, and the pool's threads let go of what they made: a
// block a read's thread allocated goes back to that thread's heap once freed, where the
// planning thread, which frees the walk as it plans, could not use it for the plan.
void Walker::takeFolders(const Pending& p) {
    out_.brands[p.brand].skus[p.sku].folders = *p.folders;
    ++skusRead_;
    ++skusAnswered_;
    tell();
}

Error walkInto(const std::stop_token& cancel, const Config& config,
               std::chrono::milliseconds listingBound, const PlanProgressFn& onSku,
               SourceWalk& out) {
    if (Error err = validate(config)) return err;
    Walker walker(cancel, config, listingBound, onSku, out);
    return walker.walk();
}

}  // namespace

std::vector<CategoryFolder> categoryFoldersOf(const Config& config) {
    std::vector<CategoryFolder> out;
    for (const std::string& category : distinct(config.Categories)) {
        if (category != kPpidCategory) {
            out.push_back({category, {}, categoryDirs.at(category)});
            continue;
        }
        for (const std::string& sub : ppidFolders)
            out.push_back({category, sub, std::string(kPpidBase) + "/" + sub});
    }
    return out;
}

std::string skuFolderOf(const Config& config, const std::string& brand, const std::string& sku) {
    return joinElements(
        productTypeDir(config.ScanRoot, trimSpace(config.Year), brand, config.ProductType), {sku});
}

std::string_view ImageRead::name(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(names_).substr(begin, ends_[i] - begin);
}

void ImageRead::reserve(std::size_t images, std::size_t nameBytes) {
    names_.reserve(nameBytes);
    ends_.reserve(images);
    stamps_.reserve(images);
}

void ImageRead::add(std::string_view name, const FileStamp& stamp) {
    names_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(names_.size()));
    stamps_.push_back(stamp);
}

std::string folderOf(const std::string& skuDir, const CategoryFolder& folder,
                     const ImageRead& read) {
    const std::string dir = joinPath(skuDir, folder.below);
    return read.published ? joinPath(dir, kPublishedFolder) : dir;
}

bool leftFoldersOut(const SourceWalk& walk) {
    for (const BrandWalk& brand : walk.brands) {
        if (brand.unanswered) return true;
        for (const SkuWalk& sku : brand.skus)
            if (sku.unanswered) return true;
    }
    return false;
}

SourceWalk walkFilespace(std::stop_token cancel, const Config& config,
                         std::chrono::milliseconds listingBound, const PlanProgressFn& onSku) {
    SourceWalk out;
    out.error = walkInto(cancel, config, listingBound, onSku, out);
    if (out.error) out.brands.clear();
    return out;
}

}  // namespace pixhaul::worker
