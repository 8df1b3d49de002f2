// Platforms whose title bar follows the system by itself: nothing to do.
#include "ui/app/title_bar.h"

namespace pixhaul::ui {

void followTitleBar(QWidget*) {}

}  // namespace pixhaul::ui
