/*
 * Answers questions about single code points from sorted tables, with arithmetic in place of
 * tables for ASCII case and Hangul syllables. Except for control and format characters, a table
 * look-up first tests a flag for the code point's block and ends there when the block holds
 * nothing of that kind. Otherwise a binary search finds a candidate row, which must still be
 * checked, since it may not cover the code point asked for.
 */
#include "worker/base/unicode_props.h"

#include <algorithm>
#include <span>

#include "worker/base/unicode_tables.h"

namespace pixhaul::worker::unicode {

namespace {

// Hangul syllables are built by arithmetic from leading consonant, vowel and optional
// trailing consonant.
constexpr char32_t kSyllableBase = 0xAC00;
constexpr char32_t kLeadBase = 0x1100;
constexpr char32_t kVowelBase = 0x1161;
// One before the first trailing consonant, so that index 0 can mean "none"; kTrailCount includes
// that case.
constexpr char32_t kTrailBase = 0x11A7;
constexpr char32_t kLeadCount = 19;
constexpr char32_t kVowelCount = 21;
constexpr char32_t kTrailCount = 28;
// 19 * 21 * 28 = 11172 syllables, U+AC00 to U+D7A3.
constexpr char32_t kSyllableCount = kLeadCount * kVowelCount * kTrailCount;

bool inBlockWith(char32_t c, BlockFlag flag) {
    // The limit is tested first: a larger value, such as a raw byte carried as 0x110000 or more,
    // would index past the flags.
    return c < kBlockLimit && (kBlockFlags[c >> kBlockShift] & flag) != 0;
}

bool isSyllable(char32_t c) { return c >= kSyllableBase && c < kSyllableBase + kSyllableCount; }

// The last entry whose first code point is at most c, or nullptr.
template <typename Row>
const Row* lastAtOrBefore(std::span<const Row> rows, char32_t c, char32_t Row::*first) {
    const auto it = std::upper_bound(rows.begin(), rows.end(), c,
                                     [first](char32_t v, const Row& r) { return v < r.*first; });
    return it == rows.begin() ? nullptr : &*(it - 1);
}

char32_t mapCase(std::span<const CaseRun> runs, BlockFlag flag, char32_t c) {
    if (!inBlockWith(c, flag)) return c;
    const CaseRun* run = lastAtOrBefore(runs, c, &CaseRun::first);
    if (run == nullptr) return c;
    // The run found may skip c or end before it. With first 0x100, stride 2 and length 3 it covers
    // 0x100, 0x102 and 0x104: 0x101 fails the stride test, 0x106 the length test (6 / 2 = 3).
    const char32_t offset = c - run->first;
    if (offset % run->stride != 0 || offset / run->stride >= run->length) return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run->delta);
}

std::optional<std::pair<char32_t, char32_t>> decomposeSyllable(char32_t c) {
    // Needs a syllable, or the subtraction wraps. U+D55C has index 10588 and trail 4, giving
    // U+D558 + U+11AB; U+D558 has trail 0 and splits into U+1112 + U+1161.
    const char32_t index = c - kSyllableBase;
    const char32_t trail = index % kTrailCount;
    if (trail != 0) return std::pair{c - trail, kTrailBase + trail};  // LV + T
    return std::pair{kLeadBase + index / (kVowelCount * kTrailCount),
                     kVowelBase + (index % (kVowelCount * kTrailCount)) / kTrailCount};
}

std::optional<char32_t> composeSyllable(char32_t first, char32_t second) {
    if (first >= kLeadBase && first < kLeadBase + kLeadCount && second >= kVowelBase &&
        second < kVowelBase + kVowelCount)
        return kSyllableBase +
               ((first - kLeadBase) * kVowelCount + (second - kVowelBase)) * kTrailCount;
    // Only a syllable without a trailing consonant can take one: U+D558 + U+11AB gives U+D55C. The
    // lower bound is strict because kTrailBase itself stands for none.
    if (isSyllable(first) && (first - kSyllableBase) % kTrailCount == 0 && second > kTrailBase &&
        second < kTrailBase + kTrailCount)
        return first + (second - kTrailBase);
    return std::nullopt;
}

}  // namespace

// ASCII letters are answered without a search: the most common case in any name.
char32_t lowerCase(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return mapCase(kLowerCaseRuns, kHasLowerCase, c);
}
char32_t upperCase(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    return mapCase(kUpperCaseRuns, kHasUpperCase, c);
}
char32_t caseKey(char32_t c) {
    return c < 0x80 ? lowerCase(c) : mapCase(kCaseKeyRuns, kHasCaseKey, c);
}

int combiningClass(char32_t c) {
    if (!inBlockWith(c, kHasCombiningClass)) return 0;
    const ClassRun* run = lastAtOrBefore(kCombiningClassRuns, c, &ClassRun::first);
    // A code point in a gap between runs finds the run before it, hence the check against its end.
    return run != nullptr && c <= run->last ? run->combiningClass : 0;
}

std::optional<std::pair<char32_t, char32_t>> decomposition(char32_t c) {
    if (isSyllable(c)) return decomposeSyllable(c);
    if (!inBlockWith(c, kHasDecomposition)) return std::nullopt;
    const Decomposition* row = lastAtOrBefore(kDecompositions, c, &Decomposition::code);
    if (row == nullptr || row->code != c) return std::nullopt;
    return std::pair{row->first, row->second};
}

std::optional<char32_t> composition(char32_t first, char32_t second) {
    if (std::optional<char32_t> syllable = composeSyllable(first, second)) return syllable;
    // The flag belongs to the second code point, so a pair whose second never composes ends here.
    if (!inBlockWith(second, kHasComposingSecond)) return std::nullopt;
    const Composition key{first, second, 0};
    const auto less = [](const Composition& a, const Composition& b) {
        return std::pair{a.first, a.second} < std::pair{b.first, b.second};
    };
    const auto it = std::lower_bound(kCompositions.begin(), kCompositions.end(), key, less);
    // The search yields the first pair not below the key, which may be another pair or the end.
    if (it == kCompositions.end() || it->first != first || it->second != second)
        return std::nullopt;
    return it->composed;
}

bool isControlOrFormat(char32_t c) {
    const Range* range = lastAtOrBefore(kControlFormatRanges, c, &Range::first);
    return range != nullptr && c <= range->last;
}

}  // namespace pixhaul::worker::unicode
