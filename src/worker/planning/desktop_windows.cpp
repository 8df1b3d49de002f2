// The user's folders on Windows: the Desktop known folder and the user profile.

#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "worker/base/paths.h"
#include "worker/planning/probes.h"

namespace pixhaul::worker {

namespace {

// A known folder for the current user (no flags, the user's own token), or empty.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) {
        out = textOf(std::filesystem::path(raw));
    }
    CoTaskMemFree(raw);
    return out;
}

std::string envText(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
    if (written == 0 || written >= size) return {};
    value.resize(written);
    return textOf(std::filesystem::path(value));
}

}  // namespace

std::string userHome() {
    const std::string profile = envText(L"USERPROFILE");
    return profile.empty() ? knownFolder(FOLDERID_Profile) : profile;
}

std::string systemDesktop() { return knownFolder(FOLDERID_Desktop); }

}  // namespace pixhaul::worker
