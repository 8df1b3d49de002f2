#include <windows.h>

#include <cwchar>

#include "ui/theme/system_scheme.h"

namespace pixhaul::ui {

std::optional<Variant> systemAppsVariant() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS read = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (read != ERROR_SUCCESS) return std::nullopt;
    return value == 0 ? Variant::Dark : Variant::Light;
}

bool announcesSchemeChange(const QByteArray& eventType, const void* message) {
    // Sent to each top-level window (the generic type); the dispatcher's type is for a
    // message that came through the queue.
    if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg == nullptr || msg->message != WM_SETTINGCHANGE || msg->lParam == 0) return false;
    return std::wcscmp(reinterpret_cast<const wchar_t*>(msg->lParam), L"ImmersiveColorSet") == 0;
}

}  // namespace pixhaul::ui
