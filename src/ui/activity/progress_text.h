#pragma once
// The texts of a progress report: the count line ("3 of 10 files · 0.5 of 2.5 MB", then the
// speed and time left once they can be estimated, and a trailing " · " when files failed)
// and the failed text beside it ("2 failed", empty when none failed); and the count line
// while the run is still looking for files ("Looking for files… 120 of 400 SKU folders").
//
// Thread-safety: pure functions; safe from any thread.

#include <cstdint>
#include <string>

#include "worker/base/catalog.h"

namespace pixhaul::ui {

struct ProgressTexts {
    std::string count;
    std::string failed;  // empty: the failed text is hidden
};

// `rate`: the speed and time left ("12 MB/s · about 3 min left"), or empty.
ProgressTexts progressTextsOf(const worker::Progress& report, const std::string& rate = {});

// "Looking for files…" alone until a SKU folder has been found.
std::string planningTextOf(std::int64_t planned, std::int64_t found);
// Planning's count: "412 of 1,002 SKU folders", grouped by thousands.
std::string skuFoldersOf(std::int64_t planned, std::int64_t found);

// The bar's value: bytes done of all bytes, or files done of all files when the planned
// files hold no byte at all; nothing to show before anything is planned.
double barValueOf(const worker::Progress& report);

}  // namespace pixhaul::ui
