#pragma once
// A picture-taking aid for scripts/screenshot: with PIXHAUL_SCREENSHOT_OPEN_BRANDS=1 in the
// environment, the brand pop-up opens by itself once the window is up and its first
// filespace check has ended, so the picture shows it. Without the variable it does nothing.
//
// Thread-safety: UI thread only; `checking` may be set from anywhere and must outlive the
// form.

#include <atomic>

namespace pixhaul::ui {

struct FormView;

void openBrandsForScreenshot(FormView& form, const std::atomic<bool>& checking);

}  // namespace pixhaul::ui
