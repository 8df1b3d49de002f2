#pragma once
// The processor time this program has used so far, all its threads, user and system time
// together: what a run costs the machine, beside what it achieves.

#include <chrono>

namespace pixhaul::worker {

// Zero where the platform cannot tell.
std::chrono::nanoseconds processorTimeUsed();

}  // namespace pixhaul::worker
