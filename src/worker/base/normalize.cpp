/*
 * Converts code points between decomposed and composed Unicode forms. Text is decomposed fully,
 * its marks are sorted by combining class, and only then is it composed, since composition relies
 * on that order to tell which marks are blocked. toNfc runs the whole chain from UTF-8 and back.
 */
#include "worker/base/normalize.h"

#include <algorithm>
#include <string>

#include "worker/base/unicode_props.h"
#include "worker/base/utf8.h"

namespace pixhaul::worker {

namespace {

void appendDecomposed(char32_t c, std::u32string& out) {
    const auto parts = unicode::decomposition(c);
    if (!parts) {
        out += c;
        return;
    }
    appendDecomposed(parts->first, out);
    // A second part of 0 means the character maps to a single other one. Both parts may decompose
    // again, hence the recursion.
    if (parts->second != 0) appendDecomposed(parts->second, out);
}

bool byClass(char32_t a, char32_t b) {
    return unicode::combiningClass(a) < unicode::combiningClass(b);
}

}  // namespace

std::u32string decomposeCanonical(std::u32string_view runes) {
    std::u32string out;
    out.reserve(runes.size() + 4);
    for (char32_t c : runes) appendDecomposed(c, out);
    orderMarks(out);
    return out;
}

void orderMarks(std::u32string& runes) {
    auto it = runes.begin();
    while (it != runes.end()) {
        if (unicode::combiningClass(*it) == 0) {
            ++it;
            continue;
        }
        const auto end = std::find_if(it, runes.end(),
                                      [](char32_t c) { return unicode::combiningClass(c) == 0; });
        // The sort must be stable: marks of equal class keep their order, which carries meaning.
        std::stable_sort(it, end, byClass);
        it = end;
    }
}

// A mark composes with the last starter unless something between them blocks it: another
// starter, or a mark of the same or a higher class.
void composeCanonical(std::u32string& runes) {
    std::size_t starter = std::u32string::npos;
    int lastClass = 0;
    std::size_t kept = 0;
    for (char32_t c : runes) {
        const int cls = unicode::combiningClass(c);
        if (starter != std::u32string::npos) {
            const bool adjacent = kept == starter + 1;
            // In a, U+0327 (class 202), U+0301 (class 230), the cedilla finds no composite with a
            // and is kept; 202 < 230 lets the acute still reach the a, giving á followed by the
            // cedilla.
            if (adjacent || (lastClass != 0 && lastClass < cls)) {
                if (const auto composed = unicode::composition(runes[starter], c)) {
                    runes[starter] = *composed;
                    continue;
                }
            }
        }
        if (cls == 0) starter = kept;
        lastClass = cls;
        // Writing in place is sound because kept never runs ahead of the character being read.
        runes[kept++] = c;
    }
    runes.resize(kept);
}

std::string toNfc(std::string_view s) {
    std::u32string runes = decomposeCanonical(decodeText(s));
    composeCanonical(runes);
    return encodeText(runes);
}

}  // namespace pixhaul::worker
