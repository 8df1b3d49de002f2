#include "worker/base/name_key.h"

#include <algorithm>

#include "worker/base/normalize.h"
#include "worker/base/text.h"
#include "worker/base/unicode_props.h"
#include "worker/base/utf8.h"

namespace pixhaul::worker {

namespace {

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Decomposed first, so a letter and its marks fold the same whichever form they came in
// (a capital I with a dot above written as one character or as I + mark); folding can turn
// a mark into a letter, so marks are put in order again before composing.
std::string unicodeKey(std::string_view text) {
    std::u32string runes = decomposeCanonical(decodeText(text));
    for (char32_t& c : runes) c = unicode::caseKey(c);
    orderMarks(runes);
    composeCanonical(runes);
    return encodeText(runes);
}

}  // namespace

std::string nameKey(std::string_view name) {
    // ASCII is already composed and its case key is its lower case: most product names,
    // and the folders of most paths, take this path. Only the last ASCII character before
    // the first other one goes along with the rest, as a mark after it may compose with it.
    const auto firstOther = std::find_if_not(name.begin(), name.end(), isAscii);
    std::size_t plain = static_cast<std::size_t>(firstOther - name.begin());
    if (plain == name.size()) return toLowerAscii(std::string(name));
    if (plain > 0) --plain;
    return toLowerAscii(std::string(name.substr(0, plain))) + unicodeKey(name.substr(plain));
}

}  // namespace pixhaul::worker
