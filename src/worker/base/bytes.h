#pragma once
// Byte counts as the short texts the log and the progress counter show ("1.5 GB",
// "0.5 of 2.5 MB"). Decimal units (powers of 1000), never above GB. Pure functions; safe
// from any thread and independent of the process locale.

#include <cstdint>
#include <string>

namespace pixhaul::worker {

struct ByteScale {
    const char* unit;
    double divisor;
};

// The unit for n: GB, MB, KB, or bytes (also for negative n).
ByteScale scaleBytes(std::int64_t n);
// x with one decimal, rounded to nearest; a trailing ".0" is dropped.
std::string trimFloat(double x);
std::string FormatBytes(std::int64_t n);
// Both numbers in the unit of total.
std::string FormatBytesOf(std::int64_t done, std::int64_t total);

}  // namespace pixhaul::worker
