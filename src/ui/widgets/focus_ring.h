#pragma once
// Focus rings for focus the keyboard moved, as a browser's :focus-visible draws them: a
// control that takes the focus from a click shows no ring; one reached with Tab, or given
// the focus while the user works with the keyboard, shows it. Each widget that takes the
// focus carries the property kKeyboardFocus, true while its focus came that way, which the
// theme's style sheet asks for (text fields keep their ring always: the caret goes there).
//
// Qt gives a Tab reason to its own moves too: a control that holds the focus and is hidden
// or disabled (the retry button as a run starts, the form as it greys out) hands it on to
// the next one "by Tab". Only a Tab key being handled makes a Tab reason the user's move.
//
// Thread-safety: UI thread only.

#include <Qt>

namespace pixhaul::ui {

inline constexpr const char* kKeyboardFocus = "keyboardFocus";

// Installs the application-wide filter that follows keyboard and pointer; once per process,
// later calls do nothing.
void installFocusRings();

// How focus that arrives now with `reason` came to its widget.
enum class FocusCame {
    ByKeys,     // the user's Tab, Shift+Tab or shortcut, while that key is handled
    ByPointer,  // a click
    ByProgram,  // handed over by the program, or moved on by Qt from a control that went
};
FocusCame focusCame(Qt::FocusReason reason);

// Whether focus that arrives now with `reason` shows a ring: moved by keys, or handed over
// while the user's last input was a key.
bool focusShowsRing(Qt::FocusReason reason);

}  // namespace pixhaul::ui
