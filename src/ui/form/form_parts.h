#pragma once
// The selection form's inner steps, shared by its source files: the change callbacks, the
// file type callback, the default choices and the keyboard order.
//
// Thread-safety: UI thread only.

namespace pixhaul::ui {

struct app;

// Connects each control of the form to what its change must update.
void wireFormCallbacks(app& a);
// The file type changed: the tag shows only for "All image files"; then the summary.
void formatChanged(app& a);
// Selects the default year, product type, file type and version the normal way, so that
// each change callback runs.
void selectFormDefaults(app& a);
// Tab goes through the form's inputs in reading order.
void orderFormFocus(app& a);

}  // namespace pixhaul::ui
