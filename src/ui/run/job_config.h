#pragma once
// The copy job the selection form describes, as the engine takes it.
//
// Thread-safety: UI thread only (reads the form's widgets).

#include "worker/catalog.h"

namespace pixhaul::ui {

struct app;

worker::Config jobConfig(app& a);

}  // namespace pixhaul::ui
