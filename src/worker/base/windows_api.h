#pragma once
// The Windows API for the engine's Windows code: <windows.h> without its rarely used parts
// and without the min/max macros that break std::min and std::numeric_limits::max.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
