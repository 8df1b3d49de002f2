#include "ui/activity/file_folders.h"

#include <filesystem>
#include <string_view>

#include "worker/base/paths.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::ui {
namespace {

constexpr std::string_view kFailed = "Could not copy ";

bool wrappedIn(std::string_view text, std::string_view open, std::string_view close) {
    return text.size() >= open.size() + close.size() && text.substr(0, open.size()) == open &&
           text.substr(text.size() - close.size()) == close;
}

}  // namespace

std::string unquoted(const std::string& text) {
    static const std::pair<std::string_view, std::string_view> kQuotes[] = {
        {"\"", "\""}, {"\u201c", "\u201d"}, {"\u2018", "\u2019"}, {"'", "'"}};
    for (const auto& [open, close] : kQuotes)
        if (wrappedIn(text, open, close))
            return text.substr(open.size(), text.size() - open.size() - close.size());
    return text;
}

std::string skuFolderOf(const std::string& src) {
    std::filesystem::path sku;
    std::string found;
    for (const std::filesystem::path& element : worker::pathOf(src)) {
        if (element == "product_images" && !sku.empty()) found = worker::textOf(sku);
        sku = element;
    }
    return found;
}

void PlanIndex::setPlan(const std::vector<worker::PlannedCopy>& files) {
    std::lock_guard lock(mu_);
    byName_.clear();
    for (const worker::PlannedCopy& f : files) {
        const std::filesystem::path dest = worker::pathOf(f.Dest);
        const std::filesystem::path src = worker::pathOf(f.Src);
        byName_[worker::shownText(worker::textOf(dest.filename()))].push_back(
            {worker::textOf(src.parent_path()), worker::textOf(dest.parent_path()),
             skuFolderOf(f.Src)});
    }
}

void PlanIndex::clear() {
    std::lock_guard lock(mu_);
    byName_.clear();
}

std::optional<FileFolders> PlanIndex::take(const std::string& line) {
    std::lock_guard lock(mu_);
    if (byName_.empty()) return std::nullopt;
    if (line.rfind(kFailed, 0) == 0) {
        // The name ends at one of the ": " that follow it; names may hold ": " themselves.
        const std::string rest = line.substr(kFailed.size());
        for (std::size_t at = rest.find(": "); at != std::string::npos;
             at = rest.find(": ", at + 1))
            if (auto found = takeName(rest.substr(0, at))) return found;
        return std::nullopt;
    }
    return takeName(line);
}

std::optional<FileFolders> PlanIndex::takeName(const std::string& shown) {
    auto it = byName_.find(shown);
    // A plain name in quotes, as some lines give it.
    if (it == byName_.end()) it = byName_.find(worker::shownText(unquoted(shown)));
    if (it == byName_.end() || it->second.empty()) return std::nullopt;
    FileFolders folders = std::move(it->second.front());
    it->second.pop_front();
    return folders;
}

}  // namespace pixhaul::ui
