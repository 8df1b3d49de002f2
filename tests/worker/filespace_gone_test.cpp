// Which causes of a failed copy make a run look whether its filespace has gone: those of a
// vanished volume or connection, on each platform in its own codes, and not a file's own
// trouble (no permission, a full disk, a stall, a changed source).

#include "worker/copying/filespace_gone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "worker/base/error.h"
#include "worker/copying/chunk_pump.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#endif

namespace pixhaul::worker {
namespace {

// The causes that make a run look at its mount, and some that do not.
TEST(FilespaceGoneCause, ReadsTheOsCause) {
    const auto posix = [](int code) {
        return Error::path("open", "a.tif", std::error_code(code, std::generic_category()));
    };
    struct Case {
        Error err;
        bool gone;
    };
    const std::vector<Case> cases = {
        {posix(ENOENT), true},
        {posix(ENOTCONN), true},
        {posix(ENODEV), true},
        {posix(EIO), true},
        {posix(ECONNABORTED), true},
        {posix(EACCES), false},
        {posix(ENOSPC), false},
        {ErrStalled, false},
        {Error::message("changed"), false},
        {Error(), false},
#ifdef _WIN32
        {Error::path("open", "a.tif",
                     std::error_code(ERROR_NETNAME_DELETED, std::system_category())),
         true},
        {Error::path("open", "a.tif",
                     std::error_code(ERROR_PATH_NOT_FOUND, std::system_category())),
         true},
        {Error::path("open", "a.tif", std::error_code(ERROR_NOT_READY, std::system_category())),
         true},
        {Error::path("open", "a.tif", std::error_code(ERROR_ACCESS_DENIED, std::system_category())),
         false},
#else
        {Error::path("open", "a.tif", std::error_code(ENOTCONN, std::system_category())), true},
        {Error::path("open", "a.tif", std::error_code(EPERM, std::system_category())), false},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(saysFilespaceGone(c.err), c.gone) << c.err.text();
}

}  // namespace
}  // namespace pixhaul::worker
