/*
 * Reduces file names to the ones worth copying. A name is split into stem and extension, the stem
 * gives up its version token, and what remains, joined with the format, is the key by which
 * selectLatest gathers versions of one image. Version tokens are searched in the nameKey form of
 * the stem, so key and number come from the same string. The functions keep no state between
 * calls.
 */
#include "worker/planning/select.h"

#include <algorithm>
#include <map>

#include "worker/base/catalog.h"
#include "worker/base/name_key.h"
#include "worker/base/text.h"

namespace pixhaul::worker {

namespace {

constexpr std::size_t kMinDigits = 2;
constexpr std::size_t kMaxDigits = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a token starting at `v`, or 0 when `v` starts no token.
std::size_t tokenDigits(std::string_view s, std::size_t v) {
    if (s[v] != 'v') return 0;
    if (v > 0 && !isVersionSep(s[v - 1])) return 0;
    std::size_t end = v + 1;
    while (end < s.size() && isDigit(s[end])) ++end;
    const std::size_t digits = end - v - 1;
    if (digits < kMinDigits || digits > kMaxDigits) return 0;
    if (end < s.size() && !isVersionSep(s[end])) return 0;
    return digits;
}

// Checks neither for non-digits nor for overflow; tokenDigits has already limited the input to two
// or three digits, so 999 is the most it returns here.
std::int64_t decimal(std::string_view digits) {
    std::int64_t n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

struct Group {
    std::int64_t best = 0;
    std::vector<std::string> files;
};

}  // namespace

NameParts splitName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t sep = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension, and its stem
    // is the whole path.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return {std::string(name), {}};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::string formatOfExt(std::string_view ext) {
    const auto it = extFormats.find(nameKey(ext));
    return it == extFormats.end() ? std::string() : it->second;
}

bool formatMatches(std::string_view name, std::string_view format) {
    const std::string found = formatOfExt(splitName(name).ext);
    // An unknown extension fails here, before the empty or "all" format could accept it.
    if (found.empty()) return false;
    return format.empty() || format == kAllFormats || format == found;
}

bool isVersionSep(char c) { return c == '_' || c == '-' || c == '.'; }

VersionInfo parseVersion(std::string_view stem) {
    const std::string s = nameKey(stem);
    std::size_t at = std::string::npos;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Later hits overwrite earlier ones, so the last token wins: "a_v01_v03" gives 3 and keeps
        // "_v01" in its base.
        if (const std::size_t n = tokenDigits(s, i)) at = i, digits = n;
    }
    if (at == std::string::npos) return {s, 0, false};
    const std::size_t end = at + 1 + digits;
    const std::int64_t number = decimal(std::string_view(s).substr(at + 1, digits));
    // A leading token has no separator before it, so the one after it is dropped: "v03-shoe" gives
    // "shoe".
    if (at == 0) return {end < s.size() ? s.substr(end + 1) : std::string(), number, true};
    // Drops the separator before the token and keeps the one after: "shoe_v02_front" has its token
    // at 5, and "shoe" + "_front" gives "shoe_front".
    return {s.substr(0, at - 1) + s.substr(end), number, true};
}

GroupInfo groupKey(std::string_view name) {
    const NameParts parts = splitName(name);
    VersionInfo v = parseVersion(parts.stem);
    return {v.base + "|" + formatOfExt(parts.ext), v.number, v.found};
}

std::vector<std::string> selectLatest(const std::vector<std::string>& names) {
    std::map<std::string, Group> groups;
    std::vector<std::pair<std::string, std::string>> unversioned;  // key, name
    for (const std::string& name : names) {
        GroupInfo g = groupKey(name);
        if (!g.found) {
            unversioned.emplace_back(std::move(g.key), name);
            continue;
        }
        // The first version seen sets `best`, so a group starting at v00 works like any other. A
        // higher number then empties the list, and equal numbers are all kept.
        Group& current = groups.try_emplace(g.key, Group{g.number, {}}).first->second;
        if (g.number > current.best) current = Group{g.number, {}};
        if (g.number == current.best) current.files.push_back(name);
    }
    std::vector<std::string> chosen;
    for (const auto& [key, g] : groups) chosen.insert(chosen.end(), g.files.begin(), g.files.end());
    // Has to wait until every name is read, since a versioned name may come after its unversioned
    // kin: "a.jpg", "a_v01.jpg", "a_v03.jpg" leaves only the last.
    for (const auto& [key, name] : unversioned)
        if (groups.count(key) == 0) chosen.push_back(name);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

bool isUpperStem(std::string_view name) {
    const std::string stem = splitName(name).stem;
    return stem == toUpperText(stem);
}

}  // namespace pixhaul::worker
