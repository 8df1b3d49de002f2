#pragma once
// Counts as the user reads them: digits grouped by thousands ("3,010"), and the noun in the
// form that fits ("1 file", "2 files", "0 files"). Every count the log and the window write
// goes through here, so no line or status says "1 files" or "3010 files" beside "3,010".
//
// Thread-safety: pure functions; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace pixhaul::worker {

// `n` with its digits grouped by thousands by commas, whatever the system's locale:
// "999", "1,000", "-1,240".
inline std::string grouped(std::int64_t n) {
    // Through the unsigned magnitude, so the most negative value has one too.
    const auto bits = static_cast<std::uint64_t>(n);
    std::uint64_t magnitude = n < 0 ? 0 - bits : bits;
    std::string digits;
    int inGroup = 0;
    do {
        if (inGroup == 3) {
            digits.insert(digits.begin(), ',');
            inGroup = 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        ++inGroup;
        magnitude /= 10;
    } while (magnitude > 0);
    return n < 0 ? "-" + digits : digits;
}

// `n`, grouped, and the noun in the form that fits it: `one` for exactly 1, `many` otherwise.
inline std::string counted(std::int64_t n, std::string_view one, std::string_view many) {
    return grouped(n) + " " + std::string(n == 1 ? one : many);
}

// The noun alone, for a count written elsewhere ("3 of 1 file").
inline std::string_view nounFor(std::int64_t n, std::string_view one, std::string_view many) {
    return n == 1 ? one : many;
}

}  // namespace pixhaul::worker
