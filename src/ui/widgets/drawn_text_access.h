#pragma once
// Drawn texts for screen readers. The window paints much of its text itself (themedText,
// RunStatusText), so Qt knows nothing of it. Such a widget is shown to screen readers as
// static text whose name is the text it draws (a name set with setAccessibleName wins), and
// followDrawnText() tells screen readers when that text changes (a NameChanged event), so a
// status that changes is announced.
//
// Thread-safety: UI thread only.

class QString;
class QWidget;

namespace pixhaul::ui {

// Presents `widget` as static text named `text`; call it whenever the drawn text changes.
void followDrawnText(QWidget* widget, const QString& text);

// Presents `widget` as a notification instead of static text: a message that appears to
// tell of something that happened. Linux's screen-reader bridge drops Qt's alert events;
// a notification that appears (shown) is what screen readers there announce.
void speakAsNotification(QWidget* widget);

}  // namespace pixhaul::ui
