#pragma once
// passWheelToPage: a select box that lets the mouse wheel scroll the page it sits on
// instead of changing its value. Qt changes a closed select box's value on the wheel even
// when it has no focus, so turning the wheel to scroll a form would silently change its
// choices. While the box's own list is open, the wheel scrolls that list as usual.
//
// Thread-safety: UI thread only.

class QComboBox;

namespace pixhaul::ui {

void passWheelToPage(QComboBox* select);

}  // namespace pixhaul::ui
