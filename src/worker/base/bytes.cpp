/*
 * Turns byte counts into short texts by choosing a decimal unit, dividing by it and printing at
 * most one decimal.
 */
#include "worker/base/bytes.h"

#include <charconv>

namespace pixhaul::worker {

ByteScale scaleBytes(std::int64_t n) {
    if (n >= 1'000'000'000) return {"GB", 1e9};
    if (n >= 1'000'000) return {"MB", 1e6};
    if (n >= 1'000) return {"KB", 1e3};
    return {"bytes", 1};
}

std::string trimFloat(double x) {
    // to_chars rounds like "%.1f" but never uses the locale's decimal comma.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
    std::string s(buf, res.ptr);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string FormatBytes(std::int64_t n) {
    // The unit is chosen before rounding, so 999,999 stays in KB and reads "1000 KB".
    const ByteScale sc = scaleBytes(n);
    return trimFloat(static_cast<double>(n) / sc.divisor) + " " + sc.unit;
}

std::string FormatBytesOf(std::int64_t done, std::int64_t total) {
    // A small part can round to nothing: 40,000 of 2,500,000 gives "0 of 2.5 MB".
    const ByteScale sc = scaleBytes(total);
    return trimFloat(static_cast<double>(done) / sc.divisor) + " of " +
           trimFloat(static_cast<double>(total) / sc.divisor) + " " + sc.unit;
}

}  // namespace pixhaul::worker
