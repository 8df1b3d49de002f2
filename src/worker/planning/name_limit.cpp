/*
 * Measures names in the platform's units and shortens those that would pass kNameMax. partPathFor
 * works on the last path element alone and, when the suffix does not fit, has fitName cut that
 * name to make room for a hash of the whole. fitName never cuts the tail, so whatever keeps two
 * shortened names apart has to be in it.
 */
#include "worker/planning/name_limit.h"

#include <cstdint>
#include <cstdio>

#include "worker/base/utf8.h"

namespace pixhaul::worker {

namespace {

constexpr std::string_view kPartSuffix = ".part";

// FNV-1a: a stable mark of a name, not a secret.
std::uint64_t nameHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed and give
        // another hash there.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex16(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Where the last element of `path` starts.
std::size_t nameStart(std::string_view path) {
#ifdef _WIN32
    const std::size_t sep = path.find_last_of("/\\");
#else
    const std::size_t sep = path.find_last_of('/');
#endif
    return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

std::size_t nameLength(std::string_view name) {
#ifdef _WIN32
    std::size_t units = 0;
    for (std::size_t i = 0; i < name.size();) {
        const Rune r = decodeAt(name, i);
        units += r.valid && r.cp >= 0x10000 ? 2 : 1;
        i += r.len;
    }
    return units;
#else
    return name.size();
#endif
}

std::string fitName(std::string_view stem, std::string_view tail) {
    const std::size_t tailLength = nameLength(tail);
    std::size_t end = stem.size();
    while (end > 0 && nameLength(stem.substr(0, end)) + tailLength > kNameMax) {
        // Drops the last byte, then goes on back to the lead byte if that was a continuation byte,
        // so a character goes whole.
        --end;
        while (end > 0 && isContinuation(static_cast<unsigned char>(stem[end]))) --end;
    }
    std::string out(stem.substr(0, end));
    out += tail;
    return out;
}

// An ASCII name of 250 still takes the suffix (255 in all). At 251 the tail of 1 + 16 + 5 = 22
// leaves room for the first 233 characters.
std::string partPathFor(const std::string& dest) {
    const std::size_t start = nameStart(dest);
    const std::string_view name = std::string_view(dest).substr(start);
    if (nameLength(name) + kPartSuffix.size() <= kNameMax) return dest + std::string(kPartSuffix);
    return dest.substr(0, start) +
           fitName(name, "~" + hex16(nameHash(name)) + std::string(kPartSuffix));
}

}  // namespace pixhaul::worker
