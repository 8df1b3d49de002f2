#pragma once
// Paths as Windows must be given them. Win32 file calls accept a long absolute path only in
// its verbatim form ("\\?\C:\..." or "\\?\UNC\server\share\...") unless the process is long-path
// aware and the system allows it, and outside that form they quietly change a name: trailing
// dots and spaces go and device names (CON, aux.jpg, COM1) mean the device. The filespace is
// shared with Macs, where such names are ordinary, so what is read from it goes through the
// verbatim form always. Pure functions; safe from any thread.

#include <filesystem>

namespace pixhaul::worker {

// On Windows, an absolute path that is too long for the classic limit in its verbatim
// form (normalised, with backslashes, since the verbatim form is taken literally); every
// other path unchanged. Elsewhere the path unchanged. Use it only at the call into the OS,
// never for text shown to the user.
std::filesystem::path longPath(const std::filesystem::path& p);

// On Windows, the path in its verbatim form whatever its length, so every element means
// exactly the name it spells ("TQ318." is not "TQ318"); a relative path is taken from the
// current folder first. Elsewhere the path unchanged. Only at the call into the OS.
std::filesystem::path exactPath(const std::filesystem::path& p);

}  // namespace pixhaul::worker
