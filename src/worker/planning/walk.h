#pragma once
// The filespace side of planning: what the filespace holds for one job, read before any
// destination name is chosen. A walk keeps every read's notes with the read, so that the
// plan made from it (planFrom) says them in the order the job's brands, SKU folders and
// categories come, however the reads were made.
//
// Thread-safety: a SourceWalk is a plain value; walkFilespace may run on any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/base/stall_bound.h"

namespace pixhaul::worker {

// How far planning has come: SKU folders planned, of those found so far (the second number
// grows as each brand's folders are found).
using PlanProgressFn = std::function<void(std::int64_t planned, std::int64_t found)>;

// One folder a SKU folder's images are taken from, for one category of the job: the
// category folder itself, or one PPID export folder (`ppidFolder`).
struct CategoryFolder {
    std::string category;
    std::string ppidFolder;  // empty but for the PPID category
    std::string below;       // the folder's path below the SKU folder, "/" between elements
};

// The folders read in each SKU folder, in the job's order; a category listed twice is read
// once, at its first place.
std::vector<CategoryFolder> categoryFoldersOf(const Config& config);

// The SKU folder `sku` of `brand` in the job's filespace.
std::string skuFolderOf(const Config& config, const std::string& brand, const std::string& sku);

// One category folder's images that the job takes, and what reading it had to say. The
// names lie one after another in one buffer: a walk of many folders holds a few blocks per
// folder instead of one per name, and a copy of it (as the walk takes each read from the
// thread that made it) is a few allocations on the copying thread.
class ImageRead {
  public:
    // The images are those of the folder's "_published" (folderOf gives the folder's path).
    bool published = false;
    std::vector<std::string> notes;  // in the order they arose

    // Images in the order they are planned.
    std::size_t size() const { return stamps_.size(); }
    bool empty() const { return stamps_.empty(); }
    std::string_view name(std::size_t i) const;
    // Size and time as listed.
    const FileStamp& stamp(std::size_t i) const { return stamps_[i]; }

    void reserve(std::size_t images, std::size_t nameBytes);
    void add(std::string_view name, const FileStamp& stamp);

  private:
    std::string names_;                // every name, one after another
    std::vector<std::uint32_t> ends_;  // where each name ends in names_
    std::vector<FileStamp> stamps_;    // parallel to ends_
};

struct SkuWalk {
    std::string name;                // as spelt in the filespace
    std::vector<ImageRead> folders;  // parallel to categoryFoldersOf(config)
    // Its reads gave no answer for the bound while the filespace answered: left out.
    bool unanswered = false;
};

// The folder `read`'s images are in: `folder` of the SKU folder at `skuDir`, or its
// "_published".
std::string folderOf(const std::string& skuDir, const CategoryFolder& folder,
                     const ImageRead& read);

struct BrandWalk {
    std::vector<std::string> notes;  // the brand's own: skipped, unreadable, no matching folders
    std::vector<SkuWalk> skus;       // sorted byte-wise
    // Its listing of SKU folders gave no answer for the bound while the filespace answered.
    bool unanswered = false;
};

struct SourceWalk {
    std::vector<BrandWalk> brands;  // one per distinct brand of the job, in its order
    // Validation, ErrNotConnected (the mount is checked first), ErrCancelled,
    // ErrStoppedResponding, or a listing refused for want of descriptors once its reader's
    // tries have passed ("could not read <folder>: ..."); with an error the walk is not to
    // be used. A listing refused otherwise is a note, and its folder has no files.
    Error error;
};

// Whether the walk left out any folder whose listing gave no answer.
bool leftFoldersOut(const SourceWalk& walk);

// What the filespace holds for `config`. A read that gives no answer for `listingBound`
// (0: no bound), counted from its last answer, leaves its folder out (marked unanswered)
// while the filespace's mount still answers within the bound; when the mount does not, or
// not one SKU folder of the job answered, the walk ends with ErrStoppedResponding. A stop
// ends it with ErrCancelled. `onSku` (may be empty) hears of each brand listed and
// each SKU folder read.
SourceWalk walkFilespace(std::stop_token cancel, const Config& config,
                         std::chrono::milliseconds listingBound = kStallBound,
                         const PlanProgressFn& onSku = {});

}  // namespace pixhaul::worker
