/*
 * Adds kernel and user time on Windows and reads the process CPU clock elsewhere; a failed call
 * gives zero.
 */
#include "worker/base/process_time.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#else
#include <time.h>
#endif

namespace pixhaul::worker {

std::chrono::nanoseconds processorTimeUsed() {
#ifdef _WIN32
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return std::chrono::nanoseconds{0};
    const auto ticks = [](const FILETIME& t) {  // 100 ns each
        // Widened first, since shifting a 32-bit half by 32 bits would be undefined.
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return std::chrono::nanoseconds{(ticks(kernel) + ticks(user)) * 100};
#else
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return std::chrono::nanoseconds{0};
    return std::chrono::seconds{used.tv_sec} + std::chrono::nanoseconds{used.tv_nsec};
#endif
}

}  // namespace pixhaul::worker
