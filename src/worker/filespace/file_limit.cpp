/*
 * Splits the process's soft descriptor limit into budgets for held folders, parallel copies and
 * parallel listings. copiesAllowed reads the limit once and gives the same value to
 * heldFoldersUnder and copiesUnder, so the folder share it subtracts belongs to that limit. With
 * no limit, each budget is simply the caller's `most`.
 */
#include "worker/filespace/file_limit.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "worker/filespace/folder_handles.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace pixhaul::worker {

std::optional<std::size_t> openFileLimit() {
#ifdef _WIN32
    return std::nullopt;
#else
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
#endif
}

std::size_t heldFoldersUnder(std::optional<std::size_t> limit, std::size_t most) {
    if (!limit) return most;
    return std::clamp<std::size_t>(*limit / 4, 1, std::max<std::size_t>(most, 1));
}

int copiesUnder(std::optional<std::size_t> limit, std::size_t folders, int most) {
    if (!limit) return most;
    constexpr std::size_t kPerCopy = 4;        // source, ".part", and the folder of each
    const std::size_t kept = 16 + *limit / 8;  // standard streams, the window, the log, ...
    // The comparison comes first because the subtraction is unsigned and would wrap. A limit of 64
    // gives 16 folders and 24 kept, so 24 are left, which is 6 copies.
    const std::size_t left = *limit > kept + folders ? *limit - kept - folders : 0;
    // Capping at 1 << 20 before the cast keeps a huge limit from overflowing int.
    return std::clamp(static_cast<int>(std::min<std::size_t>(left / kPerCopy, 1 << 20)), 1,
                      std::max(most, 1));
}

int copiesAllowed(int most) {
    const std::optional<std::size_t> limit = openFileLimit();
    return copiesUnder(limit, heldFoldersUnder(limit, kMostHeldFolders), most);
}

bool outOfDescriptors(const Error& err) {
    const std::error_code* cause = err.osCause();
    return cause && outOfDescriptors(*cause);
}

bool outOfDescriptors(const std::error_code& cause) {
    // Error numbers mean something only within their category, so equal values from another one do
    // not count.
    if (!cause || cause.category() != std::system_category()) return false;
#ifdef _WIN32
    return cause.value() == 4;  // ERROR_TOO_MANY_OPEN_FILES
#else
    return cause.value() == EMFILE || cause.value() == ENFILE;
#endif
}

int listingsUnder(std::optional<std::size_t> limit, int most) {
    if (!limit) return most;
    // A limit of 64 keeps 48 and leaves 16 listings; at 32 or below nothing is left and the clamp
    // gives 1.
    const std::size_t kept = 16 + *limit / 2;  // the copies' share, the window, the log, ...
    const std::size_t left = *limit > kept ? *limit - kept : 0;
    return std::clamp(static_cast<int>(std::min<std::size_t>(left, 1 << 20)), 1, std::max(most, 1));
}

}  // namespace pixhaul::worker
