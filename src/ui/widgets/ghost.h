// ghost: the thin outline put behind a low-importance button, so a button without a fill
// still reads as a button. The outline is drawn in "pixhaul-line" with the theme's input
// corner radius; the button lies on top of it and fills the same box.
//
// Thread-safety: UI thread only.
#pragma once

class QPushButton;
class QWidget;

namespace pixhaul::ui {

// A new parentless container holding the outline and the button (reparented to it).
QWidget* ghost(QPushButton* button);

}  // namespace pixhaul::ui
