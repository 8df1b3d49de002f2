#pragma once
// What a filespace check hands around: a scan's result and whether it completed, and a
// look-up in the per-year availability cache.
//
// Thread-safety: plain values.

#include <string>

#include "ui/drive/drive_types.h"

namespace pixhaul::ui {

// What a completed scan found.
struct checkResult {
    bool connected = false;  // the mount probe said mounted
    std::string root;        // as the mount probe returned it
    yearAvail avail;
};

// A scan's answer: the result, and whether every probe answered in time. When `ok` is false
// the result is empty.
struct CheckOutcome {
    checkResult res;
    bool ok = false;
};

// The cache's entry for a year, if it has one.
struct CachedAvail {
    yearAvail avail;
    bool found = false;
};

}  // namespace pixhaul::ui
