/*
 * Defines the constant tables that a job's settings are matched against, and the small functions
 * that read them. validate tests a Config for missing values first, then looks its format up in
 * Formats and its categories in categoryDirs. Years turns a clock time into folder names by way of
 * LocalYear. Nothing ties the tables together except equal key strings, so a key has to be spelled
 * the same wherever it appears.
 */
#include "worker/base/catalog.h"

#include <algorithm>
#include <ctime>

namespace pixhaul::worker {

const std::vector<Choice> Categories = {
    {"app_shot", "App shot"},
    {"renders", "Renders"},
    {"light_expression", "Light expression"},
    {"photography", "Photography"},
    {"ppid_images", "PPID images"},
};

const std::vector<Choice> Formats = {
    {kAllFormats, "All image files"},
    {"tiff", "TIFF"},
    {"jpeg", "JPEG"},
    {"png", "PNG"},
    {"avif", "AVIF"},
    {"webp", "WebP"},
};

const std::vector<std::string> ProductTypes = {kLuminaires, kFans};

const std::vector<BrandGroup> BrandGroups = {
    {"Tavor",
     {
         {"tavor_studio", "Tavor Studio"},
         {"tavor_select", "Tavor Select"},
         {"tavor_outdoor", "Tavor Outdoor"},
         {"tavor_project", "Tavor Project"},
         {"tavor_chroma", "Tavor Chroma"},
     }},
    {"Verenne",
     {
         {"verenne_solace", "Solace"},
         {"verenne_heritage", "Heritage"},
         {"verenne_eterna", "Eterna"},
     }},
    {"", {{"quellis", "Quellis"}}},
    {"", {{"lumora", "Lumora"}}},
    {"", {{"halvey", "Halvey"}}},
    {"", {{"open_lines", "Open Lines"}}},
};

// Also decides which categories validate accepts: a key added to Categories but not here is
// refused as unknown, "ppid_images" excepted.
const std::map<std::string, std::string> categoryDirs = {
    {"app_shot", "app_shot"},
    {"renders", "product_images/images/renders"},
    {"light_expression", "product_images/images/light_expression"},
    {"photography", "product_images/images/versions"},
};

const std::vector<std::string> ppidFolders = {"ppid", "filtered", "unfiltered"};

// Never destroyed: a listing thread given up while the filespace hangs may still read it
// when its call returns as the program exits.
const std::map<std::string, std::string>& extFormats = *new std::map<std::string, std::string>{
    {".tif", "tiff"}, {".tiff", "tiff"}, {".jpg", "jpeg"},  {".jpeg", "jpeg"},
    {".png", "png"},  {".avif", "avif"}, {".webp", "webp"},
};

namespace {

constexpr int kFirstYear = 2026;
constexpr int kLastYearAtLeast = 2027;

bool blank(const std::string& s) { return trimSpace(s).empty(); }

bool knownCategory(const std::string& key) {
    // The PPID key is tested by itself because categoryDirs has no entry for it.
    return key == kPpidCategory || categoryDirs.count(key) > 0;
}

}  // namespace

int LocalYear(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0) return 0;
#else
    if (localtime_r(&t, &local) == nullptr) return 0;
#endif
    // tm_year counts from 1900, so 126 gives 2026.
    return local.tm_year + 1900;
}

std::vector<std::string> Years(std::chrono::system_clock::time_point now) {
    // The floor keeps the list non-empty when LocalYear returns 0: the result is then 2026 and
    // 2027. A clock in 2029 gives 2026 to 2029.
    const int last = std::max(kLastYearAtLeast, LocalYear(now));
    std::vector<std::string> years;
    for (int y = kFirstYear; y <= last; ++y) years.push_back(std::to_string(y));
    return years;
}

std::string ProductTypeLabel(const std::string& key) {
    if (key == kLuminaires) return "Luminaires";
    if (key == kFans) return "Fans";
    // An unknown key serves as its own label.
    return key;
}

bool validFormat(const std::string& format) {
    // The match is exact, including case: "jpeg" passes, "JPEG" and an empty string do not.
    return std::any_of(Formats.begin(), Formats.end(),
                       [&](const Choice& c) { return c.Key == format; });
}

Error validate(const Config& config) {
    if (blank(config.ScanRoot)) return Error::message("ScanRoot is required");
    if (blank(config.Year)) return Error::message("Year is required");
    if (blank(config.ProductType)) return Error::message("ProductType is required");
    if (blank(config.DestBase)) return Error::message("DestBase is required");
    if (config.Brands.empty()) return Error::message("at least one brand is required");
    if (config.Categories.empty()) return Error::message("at least one category is required");
    // An empty format is accepted here, before validFormat could reject it.
    if (!config.Format.empty() && !validFormat(config.Format))
        return Error::message("unknown format: " + config.Format);
    // Stops at the first unknown key, so later ones go unreported.
    for (const std::string& key : config.Categories)
        if (!knownCategory(key)) return Error::message("unknown category: " + key);
    return {};
}

}  // namespace pixhaul::worker
