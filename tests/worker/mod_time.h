#pragma once
// Reading and setting files' modification times in tests through the standard library, apart
// from the engine's own calls, so a test checks the engine against an independent view.

#include <chrono>
#include <filesystem>

#include "worker/base/file_stamp.h"

namespace pixhaul::testing {

inline void setModTime(const std::filesystem::path& p, worker::ModTime t) {
    std::filesystem::last_write_time(p, std::chrono::file_clock::from_sys(t));
}

inline worker::ModTime modTimeOf(const std::filesystem::path& p) {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(p)));
}

// A time clearly apart from "now": an export made years before the test runs.
inline worker::ModTime exportTime(int dayOfMonth = 1) {
    using namespace std::chrono;
    return sys_days{year{2019} / May / dayOfMonth} + hours{12} + minutes{34} + seconds{56} +
           milliseconds{250};
}

}  // namespace pixhaul::testing
