#pragma once
// A thread that works in the background gives way: the window of the same program (and any
// other busy program) gets the processor first, so a flood of small files never makes it lag.

namespace pixhaul::worker {

// Lowers the calling thread's priority below the program's, for good (best effort: a refusal
// changes nothing; calling it again changes nothing either). On Linux the threads it starts
// afterwards inherit the lower priority; on Windows they do not, so each thread that does
// the work calls it itself.
void giveWayToForeground();

}  // namespace pixhaul::worker
