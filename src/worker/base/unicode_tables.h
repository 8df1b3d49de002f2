#pragma once
// The Unicode data the engine needs to compare file names: simple letter-case mappings,
// the case key every case variant of a letter is compared as, canonical combining classes,
// canonical decompositions and the compositions of the canonical composed form (NFC); and,
// to show names in log lines, the characters a reader cannot see as written.
// Generated into unicode_tables.cpp by scripts/gen-unicode-tables; constant tables, safe
// from any thread.

#include <cstdint>
#include <span>

namespace pixhaul::worker::unicode {

// `length` code points, every `stride`-th from `first` on, each mapped to itself + `delta`.
struct CaseRun {
    char32_t first;
    std::uint16_t length;
    std::uint8_t stride;
    std::int32_t delta;
};

// Code points first..last share one canonical combining class.
struct ClassRun {
    char32_t first;
    char32_t last;
    std::uint8_t combiningClass;
};

// Code points first..last, both included.
struct Range {
    char32_t first;
    char32_t last;
};

// One canonical decomposition step; `second` is 0 for a single code point. Hangul
// syllables are not listed: they decompose by arithmetic.
struct Decomposition {
    char32_t code;
    char32_t first;
    char32_t second;
};

// first + second compose to `composed` (composition exclusions left out); sorted by
// (first, second).
struct Composition {
    char32_t first;
    char32_t second;
    char32_t composed;
};

extern const char kUnicodeVersion[];
// Which tables hold anything for a block of 2^kBlockShift code points, so most look-ups
// end without a search; nothing at or past kBlockLimit is in any table.
inline constexpr int kBlockShift = 7;
inline constexpr char32_t kBlockLimit = 0x30000;
enum BlockFlag : std::uint8_t {
    kHasLowerCase = 1,
    kHasUpperCase = 2,
    kHasCaseKey = 4,
    kHasCombiningClass = 8,
    kHasDecomposition = 16,
    kHasComposingSecond = 32,
};
extern const std::span<const std::uint8_t> kBlockFlags;  // kBlockLimit >> kBlockShift bytes
// All sorted by their first code point.
extern const std::span<const CaseRun> kLowerCaseRuns;
extern const std::span<const CaseRun> kUpperCaseRuns;
// Only code points without a canonical decomposition: names are decomposed first.
extern const std::span<const CaseRun> kCaseKeyRuns;
extern const std::span<const ClassRun> kCombiningClassRuns;
extern const std::span<const Decomposition> kDecompositions;
extern const std::span<const Composition> kCompositions;
// General categories Cc, Cf, Zl and Zp; sorted, not touching one another.
extern const std::span<const Range> kControlFormatRanges;

}  // namespace pixhaul::worker::unicode
