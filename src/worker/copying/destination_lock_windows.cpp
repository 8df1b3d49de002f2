#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/base/windows_api.h"
#include "worker/copying/destination_lock.h"

namespace pixhaul::worker {

namespace {

std::error_code lastError() {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

}  // namespace

// The file goes with the last handle to it (FILE_FLAG_DELETE_ON_CLOSE), whoever holds that
// handle and however its process ends, so a run that opens it while another ends finds either
// the file still held open or none: never one that was removed under its lock.
DestinationLock::Outcome DestinationLock::take(const std::string& folder, Error& err) {
    release();
    const std::string path = joinPath(folder, kFileName);
    const std::filesystem::path os = longPath(pathOf(path));
    // While the last handle of an ending run closes, the file may refuse to open for a moment.
    constexpr int kRounds = 50;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int round = 0; round < kRounds; ++round) {
        h = ::CreateFileW(os.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_ACCESS_DENIED) break;
        ::Sleep(2);
    }
    if (h == INVALID_HANDLE_VALUE) {
        err = Error::path("open", path, lastError());
        return Outcome::Failed;
    }
    OVERLAPPED at{};
    if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD why = ::GetLastError();
        ::CloseHandle(h);
        if (why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING) return Outcome::Busy;
        err = Error::path("lock", path,
                          std::error_code(static_cast<int>(why), std::system_category()));
        return Outcome::Failed;
    }
    handle_ = h;
    return Outcome::Held;
}

void DestinationLock::release() {
    if (!handle_) return;
    OVERLAPPED at{};
    ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
    ::CloseHandle(static_cast<HANDLE>(handle_));  // the file goes with the last handle
    handle_ = nullptr;
}

bool DestinationLock::held() const { return handle_ != nullptr; }

bool DestinationLock::ownFile() const { return false; }

}  // namespace pixhaul::worker
