#pragma once
// Focus rings for focus the keyboard moved, as a browser's :focus-visible draws them: a
// control that takes the focus from a click shows no ring; one reached with Tab, or given
// the focus while the user works with the keyboard, shows it. Each widget that takes the
// focus carries the property kKeyboardFocus, true while its focus came that way, which the
// theme's style sheet asks for (text fields keep their ring always: the caret goes there).
//
// Thread-safety: UI thread only.

namespace pixhaul::ui {

inline constexpr const char* kKeyboardFocus = "keyboardFocus";

// Installs the application-wide filter that follows keyboard and pointer; once per process,
// later calls do nothing.
void installFocusRings();

}  // namespace pixhaul::ui
