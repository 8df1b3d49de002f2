#pragma once
// The program's one main window: titled "pix-haul", its content the screen that BuildUI
// builds, 980 x 990 where the screen has room (a 1920 x 1080 screen has, less its taskbar:
// tall enough for the whole form above eight lines of the log once a run has shown it),
// centred on its screen. Not yet shown. A taller window gives the log its extra height.
//
// The window is fitted into the work area of the screen it opens on, title bar included:
// where the work area is smaller than the window (a 1366 x 768 laptop, or 1920 x 1080 at
// 125 %), it is made smaller, down to its minimum size, and the form scrolls. Once shown,
// the real frame is known and the window is fitted once more if it sticks out.
//
// Thread-safety: UI thread only.

#include <QMargins>
#include <QRect>
#include <QSize>

class QMainWindow;
class QScreen;

namespace pixhaul::ui {

inline constexpr int kWindowWidth = 980;
inline constexpr int kWindowHeight = 990;

// What a window manager commonly adds around the content before the real frame is known: a
// title bar and thin borders (Windows 10 and 11 count their invisible resize borders too).
inline constexpr QMargins kLikelyFrame{8, 32, 8, 8};

// The content rectangle for a window that wants `wanted` (never below `minimum`), with
// `frame` around it: centred in `workArea`, shrunk and moved so that the frame stays inside
// it; where even the minimum does not fit, the title bar stays on the work area.
QRect fitIntoWorkArea(QSize wanted, QSize minimum, QMargins frame, QRect workArea);

// Fits `window` into `workArea` as above, with its real frame once it has one.
void fitWindow(QMainWindow* window, QRect workArea);

// The caller owns the window; closing it (through the record) ends the event loop. It opens
// on `screen`, or where the system puts it when that is null.
QMainWindow* newMainWindow(QScreen* screen = nullptr);

}  // namespace pixhaul::ui
