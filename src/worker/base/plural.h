#pragma once
// Counts in words: "1 file", "2 files", "0 files". Every count the user reads goes through
// here, so no line or status says "1 files".
//
// Thread-safety: pure function; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace pixhaul::worker {

// `n` and the noun in the form that fits it: `one` for exactly 1, `many` otherwise.
inline std::string counted(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The noun alone, for a count written elsewhere ("3 of 1 file").
inline std::string_view nounFor(std::int64_t n, std::string_view one, std::string_view many) {
    return n == 1 ? one : many;
}

}  // namespace pixhaul::worker
