#pragma once
// How long the filespace may leave a read or a listing unanswered before the engine gives
// it up as stalled, and how often a wait looks at its stop token. Constants; tests pass
// shorter stall bounds where the engine takes one.

#include <chrono>

namespace pixhaul::worker {

inline constexpr std::chrono::milliseconds kStallBound{30'000};

// How often a waiting thread (a listing's caller, the pump's writer, the run) looks at its
// stop token. It looks rather than being woken by a std::stop_callback: with GCC 12's
// library that callback's destructor can hang where there are no futexes (a lost wake-up in
// its semaphore, GCC bug 98033), as it does under MinGW.
inline constexpr std::chrono::milliseconds kStopPoll{20};

}  // namespace pixhaul::worker
