#pragma once
// Paths past the classic 260-character limit of Windows. Win32 file calls accept a long
// absolute path only in its verbatim form ("\\?\C:\..." or "\\?\UNC\server\share\...")
// unless the process is long-path aware and the system allows it; this gives that form
// where it is needed. Pure functions; safe from any thread.

#include <filesystem>

namespace pixhaul::worker {

// On Windows, an absolute path that is too long for the classic limit in its verbatim
// form (normalised, with backslashes, since the verbatim form is taken literally); every
// other path unchanged. Elsewhere the path unchanged. Use it only at the call into the OS,
// never for text shown to the user.
std::filesystem::path longPath(const std::filesystem::path& p);

}  // namespace pixhaul::worker
