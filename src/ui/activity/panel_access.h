#pragma once
// The activity panel for screen readers. The thin bar is drawn by hand, so Qt would show it
// as a plain widget: here it is a progress bar (role ProgressBar) with its value from 0 to
// 100, a text value ("45%") and the count line as its description. A status that appears
// is announced: shown, its name changed, and an alert raised, whichever the screen reader
// listens for (the run's final message is a notification, which Linux's bridge passes on
// when it is shown; that bridge drops alerts).
//
// Thread-safety: UI thread only.

class QString;
class QWidget;

namespace pixhaul::ui {

class thinBar;

// Makes `bar` a progress bar for screen readers.
void exposeProgressBar(thinBar* bar);
// Tells screen readers that the bar's value (0 to 1) changed; nothing when the whole percent
// is the same as last told.
void tellBarValue(thinBar* bar);
// Tells screen readers that `widget` has just appeared with new text worth hearing.
void announce(QWidget* widget);

}  // namespace pixhaul::ui
