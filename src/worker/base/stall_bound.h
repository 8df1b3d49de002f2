#pragma once
// How long the filespace may leave a read or a listing unanswered before the engine gives
// it up as stalled. A constant; tests pass shorter bounds where the engine takes one.

#include <chrono>

namespace pixhaul::worker {

inline constexpr std::chrono::milliseconds kStallBound{30'000};

}  // namespace pixhaul::worker
