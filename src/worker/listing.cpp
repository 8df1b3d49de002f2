#include "listing.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "long_path.h"
#include "name_key.h"
#include "paths.h"
#include "select.h"

namespace pixhaul::worker {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPublishedFolder = "_published";

struct Entry {
    std::string name;
    fs::directory_entry info;
};

// A name that cannot be held as UTF-8 text (a stray UTF-16 half on Windows) cannot be
// planned by name either; it is left out rather than ending the run.
std::optional<std::string> nameOf(const fs::directory_entry& e) {
    try {
        return textOf(e.path().filename());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The entries of `dir`. Links are taken as what they are, not what they point to, so a
// link is neither a SKU folder nor an image. Folders past the classic Windows limit open
// with MSVC's library in their long-path form; MinGW's iterator cannot open them in any form.
Error listDir(const std::string& dir, std::vector<Entry>& out, std::error_code& cause) {
    fs::directory_iterator it(longPath(pathOf(dir)), cause);
    for (; !cause && it != fs::directory_iterator(); it.increment(cause))
        if (std::optional<std::string> name = nameOf(*it)) out.push_back({*name, *it});
    return cause ? Error::path("open", dir, cause) : Error();
}

bool isFolder(const fs::directory_entry& e) {
    std::error_code ec;
    return e.symlink_status(ec).type() == fs::file_type::directory;
}

bool missing(const std::error_code& ec) { return ec == std::errc::no_such_file_or_directory; }

}  // namespace

SkuList listSkus(const std::string& dir, const std::string& prefix) {
    std::vector<Entry> entries;
    std::error_code cause;
    if (Error err = listDir(dir, entries, cause)) return {{}, err};
    SkuList out;
    const std::string prefixKey = nameKey(prefix);
    for (const Entry& e : entries) {
        if (isFolder(e.info) && nameKey(e.name).starts_with(prefixKey)) out.names.push_back(e.name);
    }
    std::sort(out.names.begin(), out.names.end());
    return out;
}

ImageList readImages(const std::string& dir, const std::string& format) {
    std::vector<Entry> entries;
    std::error_code cause;
    if (Error err = listDir(dir, entries, cause)) {
        if (missing(cause) && entries.empty()) return {};
        return {{}, {}, err};
    }
    ImageList out;
    for (const Entry& e : entries) {
        if (e.name.starts_with('.') || isFolder(e.info) || !formatMatches(e.name, format)) continue;
        std::error_code ec;
        if (e.info.symlink_status(ec).type() != fs::file_type::regular) continue;
        const PathStamp file = readStamp(e.info.path());
        if (file.kind != PathKind::Regular) continue;
        out.names.push_back(e.name);
        out.stamps[e.name] = file.stamp;
    }
    std::sort(out.names.begin(), out.names.end());
    return out;
}

SourceChoice selectSource(const std::string& dir, const std::string& format, bool published) {
    Error publishedError;
    if (published) {
        const std::string pub = joinPath(dir, kPublishedFolder);
        ImageList pubImages = readImages(pub, format);
        if (!pubImages.error && !pubImages.names.empty())
            return {pub, std::move(pubImages.names), std::move(pubImages.stamps), {}};
        publishedError = pubImages.error;
    }
    ImageList images = readImages(dir, format);
    if (images.error && !publishedError) return {dir, {}, {}, images.error};
    // A broken "_published" folder still lets the newest versions through, with both
    // problems reported.
    return {dir, selectLatest(images.names), std::move(images.stamps),
            Error::join(publishedError, images.error)};
}

}  // namespace pixhaul::worker
