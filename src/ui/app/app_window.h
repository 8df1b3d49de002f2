#pragma once
// The program's one main window: titled "pix-haul", its content the screen that BuildUI
// builds, 980 x 830, centred on its screen. Not yet shown.
//
// Thread-safety: UI thread only.

class QMainWindow;

namespace pixhaul::ui {

inline constexpr int kWindowWidth = 980;
inline constexpr int kWindowHeight = 830;

// The caller owns the window; closing it (through the record) ends the event loop.
QMainWindow* newMainWindow();

}  // namespace pixhaul::ui
