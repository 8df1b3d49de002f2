#pragma once
// Runs part of a test on a thread that obeys file permissions even when the test runs as
// root, as test machines often do: Linux keeps capabilities per thread, so that thread alone
// gives up the two that let root read past permissions. Elsewhere the part runs on a plain
// thread. Call from the test's thread.

#include <functional>
#include <string>
#include <thread>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pixhaul::testing {

// Runs `part` on a new thread without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in its
// effective set and waits for it. False with `why` set when they could not be given up.
inline bool runObeyingPermissions(const std::function<void()>& part,
                                  [[maybe_unused]] std::string* why) {
    bool ran = false;
    std::thread t([&] {
#ifdef __linux__
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0) {
            if (why) *why = "the thread's capabilities cannot be read";
            return;
        }
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &header, data) != 0) {
            if (why) *why = "the thread cannot give up its capabilities";
            return;
        }
#endif
        ran = true;
        part();
    });
    t.join();
    return ran;
}

}  // namespace pixhaul::testing
