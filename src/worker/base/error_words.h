#pragma once
// How an operating system's error reads to the user: `systemMessage` (error.h) words every
// error code the engine reports. On Windows that is Windows' own English text for the error
// (never the user's language inside an English sentence), or the program's own English words
// where the system has no English text; never the C library's POSIX wording, which the C++
// library's file functions report on Windows too ("File exists", "Input/output error").
// Elsewhere it is the system's wording as the C library gives it.
//
// Thread-safety: every function may be called from any thread.

#include <string>
#include <system_error>

namespace pixhaul::worker {

#ifdef _WIN32
// The Windows error an error code stands for: its own value for the system category (the
// engine's Win32 failures), the nearest Windows error for a POSIX errno of the generic
// category (the C++ library's file functions), 0 when there is none.
unsigned long windowsErrorOf(const std::error_code& ec);

// The program's own English sentence for the Windows errors a copy commonly meets; empty
// for any other code.
std::string ownWindowsWords(unsigned long code);

// Windows' own English text for the error, without its line break; empty when the system
// has no English text for it.
std::string englishSystemText(unsigned long code);
#endif

}  // namespace pixhaul::worker
