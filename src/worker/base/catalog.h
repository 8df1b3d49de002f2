#pragma once
// The fixed vocabulary of pix-haul (years, brands, product types, categories, file types)
// and the records that cross between the engine and the window. Constant data and pure
// functions only; safe to use from any thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/base/text.h"  // trimSpace, toLowerAscii

namespace pixhaul::worker {

struct Choice {
    std::string Key;
    std::string Label;
};

struct Brand {
    std::string Folder;
    std::string Label;
};

struct BrandGroup {
    std::string Label;  // empty for a group of one brand
    std::vector<Brand> Brands;
};

// Keys the window needs by name: the file type that takes every image, and the two
// product types.
inline constexpr const char* kAllFormats = "all";
inline constexpr const char* kLuminaires = "luminaires";
inline constexpr const char* kFans = "fans";

extern const std::vector<Choice> Categories;
extern const std::vector<Choice> Formats;
extern const std::vector<std::string> ProductTypes;
extern const std::vector<BrandGroup> BrandGroups;
// Category key -> folder below a SKU folder ("/" separated). No entry for "ppid_images".
extern const std::map<std::string, std::string> categoryDirs;
// Sub-folders of product_images/web_thumbnails that hold PPID images, in planning order.
extern const std::vector<std::string> ppidFolders;
// Lower-case extension with its dot -> format key.
extern const std::map<std::string, std::string>& extFormats;

inline constexpr const char* kPpidCategory = "ppid_images";
inline constexpr const char* kDestFolderName = "pix-hauled";

struct Config {
    std::string ScanRoot;
    std::string Year;
    std::string ProductType;
    std::vector<std::string> Brands;
    std::vector<std::string> Categories;
    std::string Format;
    std::string SkuPrefix;
    bool CreateAdditional = false;
    bool Published = false;
    bool FlattenOutput = false;
    std::string DestBase;

    bool operator==(const Config&) const = default;
};

// Size and time are the source's as listed when the plan was made: a copy must match them.
struct PlannedCopy {
    std::string Src;
    std::string Dest;
    std::int64_t Size = 0;
    ModTime Modified{};
};

// The counts of one plan's files: what a run reports while it goes, what it ends with
// (RunResult::counts), and what a preview foresees (PreviewResult::counts). Bytes are of
// the files done and of the whole plan.
struct Progress {
    std::int64_t DoneFiles = 0;  // copied, already there or failed
    std::int64_t TotalFiles = 0;
    std::int64_t Failed = 0;  // stalled ones included
    std::int64_t DoneBytes = 0;
    std::int64_t TotalBytes = 0;
    // Of DoneFiles, those copied and those already there (the rest failed).
    std::int64_t Copied = 0;
    std::int64_t AlreadyThere = 0;
    // Unfinished files whose ".part" was removed at a stop (not among DoneFiles).
    std::int64_t Removed = 0;
};

// What is left of a plan: the files not yet done, and the bytes not yet done (a failed
// file's among them).
inline std::int64_t filesLeft(const Progress& p) { return p.TotalFiles - p.DoneFiles; }
inline std::int64_t bytesLeft(const Progress& p) { return p.TotalBytes - p.DoneBytes; }

// The calendar year of `now` in the local time zone (0 where the system cannot tell).
int LocalYear(std::chrono::system_clock::time_point now);
// Year folder names from 2026 to max(2027, year of now), ascending.
std::vector<std::string> Years(std::chrono::system_clock::time_point now);
std::string ProductTypeLabel(const std::string& key);
bool validFormat(const std::string& format);
// The first problem of a job's settings, in a fixed order; empty when valid.
Error validate(const Config& config);

}  // namespace pixhaul::worker
