// Stand-ins for the operations of the record that the screen blocks, the drive status and
// the close flow provide. Each keeps the window whole until its real code arrives, and is
// deleted from this file when that code defines it.
#include <QWidget>

#include "ui/app.h"

namespace pixhaul::ui {

}  // namespace pixhaul::ui
