#pragma once
// What screen readers see of the brand picker. Its pop-up is a separate pop-up window, and
// Qt leaves pop-up windows off the application's accessibility tree, so a screen reader
// could never reach the brands' check boxes. Here the field presents the pop-up, while it
// is shown, as its last child, and the pop-up names the field as its parent: the check
// boxes are reached from the application's root through the window, the form and the
// field, with their names and checked states. The field is a select box (select_access.h)
// named "Brand" whose value is the chosen brands' sentence and whose press action opens the
// pop-up.
//
// Thread-safety: UI thread only (accessibility interfaces are built and asked there).

namespace pixhaul::ui {

// Installs the accessibility factory for the field and the pop-up; once per process.
void installBrandAccessibility();

}  // namespace pixhaul::ui
