#include "name_key.h"

#include <algorithm>

#include "normalize.h"
#include "text.h"
#include "unicode_props.h"
#include "utf8.h"

namespace pixhaul::worker {

namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Decomposed first, so a letter and its marks fold the same whichever form they came in
// (a capital I with a dot above written as one character or as I + mark); folding can turn
// a mark into a letter, so marks are put in order again before composing.
std::string nameKey(std::string_view name) {
    // Plain ASCII is already composed and its case key is its lower case: most product
    // names take this path.
    if (isAscii(name)) return toLowerAscii(std::string(name));
    std::u32string runes = decomposeCanonical(decodeText(name));
    for (char32_t& c : runes) c = unicode::caseKey(c);
    orderMarks(runes);
    composeCanonical(runes);
    return encodeText(runes);
}

}  // namespace pixhaul::worker
