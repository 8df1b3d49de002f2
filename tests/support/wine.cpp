/*
 * Recognises Wine by the extra function its ntdll.dll exports; builds for other systems answer
 * false.
 */
#include "support/wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pixhaul::testing {

bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

}  // namespace pixhaul::testing
