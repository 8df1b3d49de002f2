#pragma once
// Names that fit: file systems hold at most 255 units per name (UTF-16 units on Windows,
// bytes elsewhere), so a name the engine makes up from a long source name (a numbered name,
// a temporary file's name) is shortened to fit rather than failing the copy. Pure
// functions; safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace pixhaul::worker {

inline constexpr std::size_t kNameMax = 255;

// The length of one name as the platform counts it against kNameMax.
std::size_t nameLength(std::string_view name);

// stem + tail, with `stem` cut at the end (whole characters only) as far as needed to fit
// kNameMax.
std::string fitName(std::string_view stem, std::string_view tail);

// The temporary file a copy to `dest` writes first, in the same folder: dest + ".part", or,
// when that name would not fit, the start of the name with a mark of the whole name and
// ".part" (the same for the same destination, so a leftover of an interrupted copy is found
// again).
std::string partPathFor(const std::string& dest);

}  // namespace pixhaul::worker
