// The footer's destination line: "Saves to your Desktop in a folder", a folder icon, then the
// destination folder's own name. The words are worked out once from the destination path,
// which never changes while the window is open.
//
// Thread-safety: destLineOf is pure (any thread); newDestLine is UI-thread only.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace pixhaul::ui {

struct DestLine {
    QString lead;    // the words before the icon
    QString folder;  // the destination folder's name after it; empty when there is none
};

// The words for a destination folder. The Desktop wording needs a parent folder named
// exactly "Desktop" (letter case counts). Without a destination (no home folder) the line
// says so instead, and names no folder.
DestLine destLineOf(const std::string& destBase);

// The line as a row of widgets: lead text, the tinted folder icon, the folder's name (icon
// and name hidden when there is no folder to name).
QWidget* newDestLine(const std::string& destBase);

}  // namespace pixhaul::ui
