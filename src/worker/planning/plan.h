#pragma once
// Planning: turns a job's settings into the complete, ordered list of files to copy with
// unique destination paths, before a byte is copied: the walk of the filespace (walk.h),
// then the destination names. Reads only; keeps no state between calls. Runs on the copy
// run's background task.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/base/stall_bound.h"
#include "worker/planning/name_record.h"
#include "worker/planning/walk.h"

namespace pixhaul::worker {

struct planResult {
    std::vector<PlannedCopy> files;
    std::int64_t skuCount = 0;
    std::int64_t totalBytes = 0;
    std::vector<std::string> notes;
    std::vector<std::string> categoryOf;  // parallel to files
    std::vector<std::string> skuOf;       // parallel to files: brand + "/" + SKU folder
    std::vector<std::string> scopes;      // one per Config.Brands entry
    // The folders left out because their listing gave no answer for the bound while the
    // filespace answered, in the job's order: a SKU folder by its name, a brand's folder of
    // the product type as brand/type.
    std::vector<std::string> unanswered;
    // One folder per category only: per destination folder, which source each name holds,
    // this plan's names included. The run saves them before it copies.
    std::map<std::string, NameRecord> nameRecords;
    // Validation, ErrNotConnected, ErrCancelled or ErrStoppedResponding; with an error the
    // fields above are not to be used.
    Error error;
};

// The plan of `config`, or its error (see planResult::error). A brand or category listed more than
// once in the job is planned once, at its first place, so no file is planned twice. A read of the
// filespace that gives no answer for `listingBound` (0: no bound) ends planning with
// ErrStoppedResponding. `onSku` (may be empty) hears of each brand listed and each SKU folder
// planned.
planResult plan(std::stop_token cancel, const Config& config,
                std::chrono::milliseconds listingBound = kStallBound,
                const PlanProgressFn& onSku = {});

// The destination side of plan: the plan of `config` from the walk of its filespace (see
// walk.h), whose error it takes. Reads the filespace only where a file's bytes decide
// whether a name at the destination is its own, each read bounded by `listingBound`.
planResult planFrom(std::stop_token cancel, const Config& config, const SourceWalk& walk,
                    std::chrono::milliseconds listingBound = kStallBound);

// root/year/products/brand/productType
std::string productTypeDir(const std::string& root, const std::string& year,
                           const std::string& brand, const std::string& productType);

// The family folder for a SKU prefix (already trimmed and in lower case): one safe path
// element whatever the user typed, or empty for an empty prefix. Separators, ':' and the
// other characters Windows forbids become "_", trailing dots and spaces go (Windows drops
// them anyway), a name left empty becomes "_" and a device name (con, nul, com1, ...) gets
// a leading "_".
std::string familyFolderName(const std::string& prefix);

// Destination paths already handed out within one plan, as their nameKeys: two paths that
// differ only in letter case or Unicode form are one.
using ReservedPaths = std::set<std::string>;

// The file a destination name is sought for: its source (the path below the filespace root,
// "/" between elements) and its size and time as listed.
struct Placing {
    std::string source;
    FileStamp stamp;
};

// Which of `candidates` (files of the source's size already at the destination) hold
// exactly the source's bytes, one flag each; the source is read once for all of them.
using SameBytesFn = std::function<std::vector<bool>(const std::vector<std::string>& candidates)>;

// `path` itself when free, else the first free "stem_n.ext"; the result is reserved. Free
// means not reserved (in any letter case) and, when `record` is given (the record of
// `path`'s folder, for the one-folder-per-category layout), free on disk too. A name is
// this file's own only when the record says so, or when its bytes prove it:
// - a name the record gives to a source is free for that source alone (unless a folder
//   sits there), so the name that source had before is found again first;
// - any other name is free when nothing readable is there; a regular file of the source's
//   size that the record does not vouch for (a folder filled by an earlier version, a
//   record lost or damaged) is this very file only when `sameBytes` finds the same bytes in
//   it, and is then adopted (the run skips it when its time agrees, else replaces it).
//   Without `sameBytes`, or with a difference, the name is taken, as by any other file.
// With `record`, the result is recorded as held by the file's source.
std::string resolveCollision(const std::string& path, const Placing& file, ReservedPaths& reserved,
                             NameRecord* record, const SameBytesFn& sameBytes = {});

}  // namespace pixhaul::worker
