#pragma once
// The texts of a progress report: the count line ("3 of 10 files · 0.5 of 2.5 MB", with a
// trailing " · " when files failed) and the failed text beside it ("2 failed", empty when
// none failed).
//
// Thread-safety: pure function; safe from any thread.

#include <string>

#include "worker/catalog.h"

namespace pixhaul::ui {

struct ProgressTexts {
    std::string count;
    std::string failed;  // empty: the failed text is hidden
};

ProgressTexts progressTextsOf(const worker::Progress& report);

}  // namespace pixhaul::ui
