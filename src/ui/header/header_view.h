#pragma once
// HeaderView: the top band of the window. The filespace status pill (dot, words, and the
// tip that explains it) at the left, the Refresh button at the right, a hairline under them.
// The drive status is shown through showDrive; the form greys the Refresh button through
// setRefreshEnabled while a check or a copy runs.
//
// Thread-safety: UI thread only.

#include <functional>
#include <string>

#include "ui/drive/drive_types.h"

class QPushButton;
class QWidget;

namespace pixhaul::ui {

class hoverLayer;
class hoverTip;
class themedRect;
class themedText;

struct HeaderView {
    // Builds the band with the status tip on `hover`; a tap on Refresh calls `onRefresh`.
    QWidget* buildHeader(hoverLayer* hover, std::function<void()> onRefresh);

    // The state's dot colour (repainted every time), words (repainted on a change) and the
    // tip's body naming the mount point (shown the next time the tip opens).
    void showDrive(driveState state, const std::string& root);
    void setRefreshEnabled(bool on);

    themedRect* statusDot = nullptr;
    themedText* statusText = nullptr;
    hoverTip* statusTip = nullptr;
    QPushButton* refreshBtn = nullptr;
};

}  // namespace pixhaul::ui
