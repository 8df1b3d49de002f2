/*
 * Compares two resolved locations as text, without asking the file system.
 */
#include "worker/filespace/folder_reader.h"

#include "worker/base/name_key.h"

namespace pixhaul::worker {

bool isWithin(const std::string& location, const std::string& root) {
    if (location.empty() || root.empty()) return true;
#ifdef _WIN32
    // Windows names are one file in any letter case.
    const std::string loc = nameKey(location);
    std::string prefix = nameKey(root);
    constexpr char kSep = '\\';
#else
    const std::string& loc = location;
    std::string prefix = root;
    constexpr char kSep = '/';
#endif
    if (loc == prefix) return true;
    // Without the separator, a root of /data would also take in /database; the root / already ends
    // in one and gets no second.
    if (!prefix.ends_with(kSep)) prefix += kSep;
    return loc.starts_with(prefix);
}

}  // namespace pixhaul::worker
