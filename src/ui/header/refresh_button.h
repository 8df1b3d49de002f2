#pragma once
// The header's Refresh button: low importance, with the theme's "viewRefresh" icon drawn in
// the button's text colour ("foreground", or "disabled" while the button is disabled), so
// it reads in both variants.
//
// Thread-safety: UI thread only.

class QPushButton;

namespace pixhaul::ui {

QPushButton* newRefreshButton();

}  // namespace pixhaul::ui
