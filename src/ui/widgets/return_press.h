#pragma once
// Return and keypad Enter press the push button that has the keyboard focus, as Space does,
// everywhere in the program: Qt leaves Return to dialogs' default buttons, so outside a dialog
// it did nothing and inside one it pressed the default button whatever had the focus.
//
// Thread-safety: UI thread only.

namespace pixhaul::ui {

// Installs the application-wide key filter; once per process, later calls do nothing.
void installReturnPress();

}  // namespace pixhaul::ui
