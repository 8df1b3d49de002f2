// The line under the summary sentence that says what a press of the start button would
// copy: "About 1,240 files, 18.2 GB; 35 already there", or that it is still being counted,
// or that it cannot be told. Counts in the engine's wording (worker/base/plural.h), sizes
// in its byte wording.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <QString>
#include <cstdint>

#include "worker/copying/preview.h"

namespace pixhaul::ui {

// While the files are being counted: "Counting the files to copy…", then the SKU folders
// walked of those found so far as planning words them ("… 412 of 1,002 SKU folders").
QString previewCountingText(std::int64_t walked = 0, std::int64_t found = 0);
// What a finished preview found, or why it cannot tell. Never empty.
QString previewText(const worker::PreviewResult& preview);

}  // namespace pixhaul::ui
