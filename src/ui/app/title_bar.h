#pragma once
// The window's title bar in the window's own variant: on Windows a dark window gets the
// dark title bar (the system draws it, and would keep it light otherwise); other platforms
// draw the frame themselves and nothing is done (title_bar_windows.cpp, title_bar_other.cpp).
//
// Thread-safety: UI thread only.

class QWidget;

namespace pixhaul::ui {

// Matches the title bar to the current variant now and whenever the variant changes.
void followTitleBar(QWidget* window);

}  // namespace pixhaul::ui
