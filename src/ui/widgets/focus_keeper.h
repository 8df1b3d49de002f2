#pragma once
// FocusKeeper: keeps the keyboard focus where the user left it while a part of the window
// is greyed out for a while (a filespace check). Disabling the widget that has the focus
// makes Qt move the focus on, or drop it; once the part is enabled again the focus goes
// back, unless the user has put it somewhere else in the meantime.
//
// Use: leaving(window) before disabling, settled(window) right after, restore() after
// enabling again.
//
// Thread-safety: UI thread only.

#include <QPointer>
#include <QWidget>

namespace pixhaul::ui {

class FocusKeeper {
  public:
    // Remembers the focus widget of `window`, if it has one.
    void leaving(const QWidget* window);
    // Notes where the focus went once the widgets are disabled.
    void settled(const QWidget* window);
    // Gives the focus back to the remembered widget when it can take it and the focus is
    // still where disabling put it; forgets either way.
    void restore();

  private:
    QPointer<QWidget> held_;
    QPointer<QWidget> movedTo_;
    bool hadFocus_ = false;
};

}  // namespace pixhaul::ui
