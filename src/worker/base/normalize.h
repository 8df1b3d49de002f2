#pragma once
// Unicode canonical forms of text: the decomposed form (NFD) and the composed form (NFC)
// that Windows programs mostly write, where Macs often write names decomposed. Bytes that
// are not valid UTF-8 stay as they are and block composition across them. Pure functions;
// safe from any thread.

#include <string>
#include <string_view>

namespace pixhaul::worker {

// Code points (as from decodeText) fully decomposed, combining marks in canonical order.
std::u32string decomposeCanonical(std::u32string_view runes);
// Puts each run of combining marks into canonical order (a stable sort by class).
void orderMarks(std::u32string& runes);
// Composes decomposed text in canonical order back into primary composites.
void composeCanonical(std::u32string& runes);

std::string toNfc(std::string_view s);

}  // namespace pixhaul::worker
