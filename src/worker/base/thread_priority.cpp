#include "worker/base/thread_priority.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#elif defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace pixhaul::worker {

void giveWayToForeground() {
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    // A nice value is per thread on Linux: 10 steps below the program's main thread (whose
    // id is the process id) is what background work conventionally takes, and 19 is the
    // lowest there is. Measured from the main thread, so a second call changes nothing.
    constexpr int kGiveWay = 10;
    constexpr int kLowest = 19;
    errno = 0;
    const int program = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                    std::min(program + kGiveWay, kLowest));
#endif
}

}  // namespace pixhaul::worker
