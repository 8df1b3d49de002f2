#include "worker/copying/filespace_gone.h"

namespace pixhaul::worker {

// The system's codes are errno values here.
bool systemCodeSaysGone(int code) { return errnoSaysGone(code); }

}  // namespace pixhaul::worker
