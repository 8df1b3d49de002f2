#include "worker/base/long_path.h"

#include <string>
#include <system_error>

namespace pixhaul::worker {

#ifdef _WIN32

namespace {

// CreateDirectoryW stops 12 characters short of MAX_PATH (room for an 8.3 file name).
constexpr std::size_t kClassicLimit = 248;

bool isVerbatim(const std::wstring& raw) {
    return raw.starts_with(L"\\\\?\\") || raw.starts_with(L"\\\\.\\");
}

bool isUnc(const std::wstring& raw) { return raw.starts_with(L"\\\\") || raw.starts_with(L"//"); }

// `p` absolute (or UNC) and not yet verbatim.
std::filesystem::path verbatim(const std::filesystem::path& p) {
    const std::wstring& raw = p.native();
    if (isUnc(raw)) {
        // Normalised on its own: the library would fold the two leading separators.
        const std::filesystem::path rest(raw.substr(2));
        return std::filesystem::path(L"\\\\?\\UNC\\" +
                                     rest.lexically_normal().make_preferred().native());
    }
    return std::filesystem::path(L"\\\\?\\" + p.lexically_normal().make_preferred().native());
}

}  // namespace

std::filesystem::path longPath(const std::filesystem::path& p) {
    const std::wstring& raw = p.native();
    if (raw.size() < kClassicLimit || isVerbatim(raw)) return p;
    if (!isUnc(raw) && !p.is_absolute()) return p;
    return verbatim(p);
}

std::filesystem::path exactPath(const std::filesystem::path& p) {
    const std::wstring& raw = p.native();
    if (raw.empty() || isVerbatim(raw)) return p;
    if (isUnc(raw) || p.is_absolute()) return verbatim(p);
    // Joined by hand: making it absolute through the system would drop trailing dots too.
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec || !here.is_absolute()) return p;
    return verbatim(here / p);
}

#else

std::filesystem::path longPath(const std::filesystem::path& p) { return p; }

std::filesystem::path exactPath(const std::filesystem::path& p) { return p; }

#endif

}  // namespace pixhaul::worker
