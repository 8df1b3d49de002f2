#pragma once
// The system's light or dark setting for apps where Qt does not report it: Qt 6.4's Windows
// platform keeps a light palette under Windows' "apps: dark". On Windows the setting is
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize, AppsUseLightTheme
// (0 is dark), and Windows announces a change with WM_SETTINGCHANGE naming
// "ImmersiveColorSet". Elsewhere there is no such setting here (system_scheme_other.cpp).
//
// Thread-safety: both functions may be called from any thread.

#include <QByteArray>
#include <optional>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

// The apps' setting now; nullopt where there is none (no value, or not Windows).
std::optional<Variant> systemAppsVariant();

// Whether a native event, as Qt hands it to a native event filter, is the system's notice
// that the apps' setting may have changed.
bool announcesSchemeChange(const QByteArray& eventType, const void* message);

}  // namespace pixhaul::ui
