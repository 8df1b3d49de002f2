#pragma once
// Where the copies land, as the user is told: the destination folder's own name and whether
// it lies directly in a folder named "Desktop". The window words both the footer's line and
// the run's final sentence from this one answer.
//
// Thread-safety: a pure function over its argument; callable from any thread.

#include <string>

namespace pixhaul::worker {

struct DestinationPlace {
    std::string folder;      // the last element of the path, UTF-8; empty for an empty path
    bool onDesktop = false;  // its parent's name is exactly "Desktop" (letter case counts)
};

// Reads `destBase` (UTF-8) as a path; trailing separators do not count as an element, so
// ".../Desktop/pix-hauled/" names pix-hauled on the Desktop too.
DestinationPlace destinationPlaceOf(const std::string& destBase);

}  // namespace pixhaul::worker
