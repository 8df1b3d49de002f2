#pragma once
// UTF-8 text <-> filesystem paths. The engine keeps paths as UTF-8 text (what the window
// shows and the log prints); these helpers are the only place that converts, so Windows
// wide paths and POSIX byte paths both round-trip.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pixhaul::worker {

inline std::filesystem::path pathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string textOf(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Joins with the platform separator; "/" inside a relative part becomes the separator.
inline std::string joinPath(std::string_view base, std::string_view rel) {
    return textOf((pathOf(base) / pathOf(rel)).make_preferred());
}

// `base` followed by each non-empty element, joined with the platform separator.
inline std::string joinElements(std::string_view base,
                                std::initializer_list<std::string_view> elements) {
    std::filesystem::path p = pathOf(base);
    for (std::string_view e : elements)
        if (!e.empty()) p /= pathOf(e);
    return textOf(p.make_preferred());
}

}  // namespace pixhaul::worker
