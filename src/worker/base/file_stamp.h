#pragma once
// What tells two files apart without reading them: size and last-modification time. A copy
// carries its source's time, so a destination file with the source's size and time is the
// file already copied; anything else is copied again. Times are compared with a tolerance
// of 2 seconds, the coarsest precision of the desktop file systems a copy may land on (FAT
// keeps even seconds). Pure functions and single file-information calls; safe from any
// thread.

#include <chrono>
#include <cstdint>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pixhaul::worker {

// Nanoseconds since 1970-01-01 UTC: years 1677 to 2262. Times outside that range are held
// at its ends.
using ModTime = std::chrono::sys_time<std::chrono::nanoseconds>;

inline constexpr std::chrono::seconds kModTimeTolerance{2};

// Equal within the tolerance.
bool sameModTime(ModTime a, ModTime b);

struct FileStamp {
    std::int64_t size = 0;
    ModTime modified{};
};

// The same file for a copy: same size and the same time within the tolerance.
bool sameStamp(const FileStamp& a, const FileStamp& b);

enum class PathKind {
    Missing,  // nothing could be read at the path (for any reason)
    Regular,
    Other,  // a folder, a device, ...
};

struct PathStamp {
    PathKind kind = PathKind::Missing;
    FileStamp stamp;  // for a regular file only
};

// One file-information call, following links. `p` is in the form the OS takes (see
// longPath).
PathStamp readStamp(const std::filesystem::path& p);

#ifndef _WIN32
// What a stat, lstat or fstat said, as a stamp: size and time for a regular file.
PathStamp stampOfStat(const struct stat& st);
#endif

// The platforms' own time formats, held at the ends of ModTime's range.
ModTime modTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
// Seconds (rounded down) and the nanoseconds past them.
void unixFromModTime(ModTime t, std::int64_t& seconds, std::int64_t& nanoseconds);
// Windows FILETIME values: 100-nanosecond ticks since 1601-01-01 UTC.
ModTime modTimeFromWindowsTicks(std::int64_t ticks);
std::int64_t windowsTicksFromModTime(ModTime t);

}  // namespace pixhaul::worker
