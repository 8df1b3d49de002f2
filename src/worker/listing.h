#pragma once
// Reading the filespace for planning: the SKU folders of a product type folder, the images
// of a category folder and the choice between published images and newest versions. Only
// reads; safe from any thread, though a call may block as long as the file system does.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "error.h"
#include "file_stamp.h"

namespace pixhaul::worker {

struct SkuList {
    std::vector<std::string> names;  // as spelt in the filespace, sorted byte-wise
    Error error;
};

struct ImageList {
    std::vector<std::string> names;           // sorted byte-wise
    std::map<std::string, FileStamp> stamps;  // size and modification time by name
    Error error;
};

struct SourceChoice {
    std::string folder;  // the folder actually read: the category folder or its "_published"
    std::vector<std::string> names;
    std::map<std::string, FileStamp> stamps;
    Error error;
};

// Sub-folders of `dir` whose names begin with `prefix`, compared by their nameKeys (so in
// any letter case and either Unicode form).
SkuList listSkus(const std::string& dir, const std::string& prefix);
// Regular files directly in `dir` that are images of `format`, not hidden by a leading
// dot. A missing folder is no error: it holds no images.
ImageList readImages(const std::string& dir, const std::string& format);
// With `published`, the images of dir/_published when it has any of the format; otherwise
// the newest versions in `dir`.
SourceChoice selectSource(const std::string& dir, const std::string& format, bool published);

}  // namespace pixhaul::worker
