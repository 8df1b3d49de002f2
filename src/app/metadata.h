#pragma once
// The application's metadata as the desktop sees it: identifier, name, version, build
// number, release flag and icon. registerMetadata runs before the application object exists;
// registerIcon right after (the toolkit needs the application to read an image).
//
// Thread-safety: main thread only, at start-up.

#include "app/version.h"  // kAppVersion, kAppBuild

class QApplication;

namespace pixhaul::program {

inline constexpr const char* kAppId = "com.artvault.pixhaul";
// Windows knows the program by its file's name; elsewhere it is plain "pix-haul", which X11
// windows carry as their WM_CLASS class and screen readers announce as the application.
#ifdef _WIN32
inline constexpr const char* kAppName = "pix-haul.exe";
#else
inline constexpr const char* kAppName = "pix-haul";
#endif
inline constexpr bool kReleaseBuild = true;
// The icon, embedded in the executable under this resource name.
inline constexpr const char* kIconResource = ":/Icon-512.png";

// Name, version, identifier (organisation domain and desktop file name); no custom entries.
void registerMetadata();
// Hands the embedded icon to the application; windows take it from there. False when the
// resource is missing.
bool registerIcon(QApplication& application);

}  // namespace pixhaul::program
