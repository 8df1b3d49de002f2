/*
 * Reads size and modification time from the platform and converts its time format to and from
 * ModTime. Both platform readers end in the same PathStamp, so comparisons need not know where a
 * time came from. Conversions into ModTime clamp before they multiply, because signed overflow
 * would be undefined, and conversions out of it round down so that times before 1970 land on the
 * earlier unit.
 */
#include "worker/base/file_stamp.h"

#include <limits>

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <sys/stat.h>
#endif

namespace pixhaul::worker {

namespace {

using Nanos = std::chrono::nanoseconds;
using Limits = std::numeric_limits<std::int64_t>;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosPerTick = 100;
// Ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

constexpr ModTime kLatest{Nanos{Limits::max()}};
constexpr ModTime kEarliest{Nanos{Limits::min()}};

// a / b rounded towards minus infinity, for b > 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // Integer division truncates towards zero, so a negative inexact quotient needs one less: -150
    // / 100 gives -1 with remainder -50, and the result is -2.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

bool sameModTime(ModTime a, ModTime b) {
    // The distance in unsigned arithmetic: exact even between the ends of the range.
    const auto x = static_cast<std::uint64_t>(a.time_since_epoch().count());
    const auto y = static_cast<std::uint64_t>(b.time_since_epoch().count());
    const std::uint64_t distance = a < b ? y - x : x - y;
    // The tolerance is inclusive: times exactly 2,000,000,000 ns apart still count as equal, one
    // nanosecond more does not.
    return distance <= static_cast<std::uint64_t>(Nanos{kModTimeTolerance}.count());
}

bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.size == b.size && sameModTime(a.modified, b.modified);
}

ModTime modTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    // The quotient is 9,223,372,036. Clamping at that second already, not after it, leaves room
    // for adding the nanoseconds of a part second below.
    if (seconds >= Limits::max() / kNanosPerSecond) return kLatest;
    if (seconds <= Limits::min() / kNanosPerSecond) return kEarliest;
    return ModTime{Nanos{seconds * kNanosPerSecond + nanoseconds}};
}

void unixFromModTime(ModTime t, std::int64_t& seconds, std::int64_t& nanoseconds) {
    const std::int64_t ns = t.time_since_epoch().count();
    seconds = floorDiv(ns, kNanosPerSecond);
    nanoseconds = ns - seconds * kNanosPerSecond;
}

ModTime modTimeFromWindowsTicks(std::int64_t ticks) {
    const std::int64_t sinceUnix = ticks - kUnixEpochTicks;  // ticks are never negative
    if (sinceUnix >= Limits::max() / kNanosPerTick) return kLatest;
    if (sinceUnix <= Limits::min() / kNanosPerTick) return kEarliest;
    return ModTime{Nanos{sinceUnix * kNanosPerTick}};
}

std::int64_t windowsTicksFromModTime(ModTime t) {
    // One nanosecond before 1970 becomes tick -1, not 0, before the epoch shift. The sum cannot
    // overflow, as ModTime reaches only about 9.2e16 ticks either side of 1970.
    return floorDiv(t.time_since_epoch().count(), kNanosPerTick) + kUnixEpochTicks;
}

#ifdef _WIN32

PathStamp readStamp(const std::filesystem::path& p) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A failed call yields the default PathStamp, whose kind is Missing.
    if (!::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) return {};
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return {PathKind::Other, {}};
    // The size comes in two 32-bit halves; the high one is widened before the shift, or its bits
    // would be lost.
    const auto size =
        static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    const auto ticks =
        static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    return {PathKind::Regular, {size, modTimeFromWindowsTicks(ticks)}};
}

#else

PathStamp stampOfStat(const struct stat& st) {
    // Sizes and times of anything but a regular file are dropped, leaving a zero stamp that must
    // not be compared.
    if (!S_ISREG(st.st_mode)) return {PathKind::Other, {}};
    return {PathKind::Regular,
            {static_cast<std::int64_t>(st.st_size),
             modTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)}};
}

PathStamp readStamp(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    return stampOfStat(st);
}

#endif

}  // namespace pixhaul::worker
