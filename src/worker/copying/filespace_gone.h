#pragma once
// Whether a copy's failure is the filespace going away rather than the file's own trouble,
// and whether it has gone. A failed call whose cause reads like a vanished volume (a file the
// plan saw is no longer there, a connection or device that is gone, an I/O error from the
// mount; on Windows a path, drive or network name that is no longer there) is only a sign:
// the mount rule (mount_rule.h, the header's own) decides, read within a bound, so that a run
// waits only when the filespace has really gone and a file the user removed still fails.
//
// Thread-safety: pure functions; filespaceGone blocks its caller for at most `bound` (or until
// the stop) and leaves a read the filespace does not answer to its own thread.

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>

#include "worker/base/error.h"

namespace pixhaul::worker {

// Whether `err`'s OS cause is one a filespace that went away gives.
bool saysFilespaceGone(const Error& err);
// The system's own codes of that kind (error_words' platforms: Win32 codes on Windows, errno
// values elsewhere), beside the C library's errno values every platform reports.
bool systemCodeSaysGone(int code);
bool errnoSaysGone(int code);

// Whether the filespace at `mountRoot` is gone by the mount rule; nothing when the mount did
// not answer within `bound` or a stop came first.
std::optional<bool> filespaceGone(const std::stop_token& cancel, const std::string& mountRoot,
                                  std::chrono::milliseconds bound);

}  // namespace pixhaul::worker
