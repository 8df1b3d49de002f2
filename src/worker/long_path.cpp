#include "long_path.h"

#include <string>

namespace pixhaul::worker {

#ifdef _WIN32

namespace {
// CreateDirectoryW stops 12 characters short of MAX_PATH (room for an 8.3 file name).
constexpr std::size_t kClassicLimit = 248;
}  // namespace

std::filesystem::path longPath(const std::filesystem::path& p) {
    const std::wstring& raw = p.native();
    if (raw.size() < kClassicLimit) return p;
    if (raw.starts_with(L"\\\\?\\") || raw.starts_with(L"\\\\.\\")) return p;
    const bool unc = raw.starts_with(L"\\\\") || raw.starts_with(L"//");
    if (!unc && !p.is_absolute()) return p;
    if (unc) {
        // Normalised on its own: the library would fold the two leading separators.
        const std::filesystem::path rest(raw.substr(2));
        return std::filesystem::path(L"\\\\?\\UNC\\" +
                                     rest.lexically_normal().make_preferred().native());
    }
    const std::wstring full = p.lexically_normal().make_preferred().native();
    return std::filesystem::path(L"\\\\?\\" + full);
}

#else

std::filesystem::path longPath(const std::filesystem::path& p) { return p; }

#endif

}  // namespace pixhaul::worker
