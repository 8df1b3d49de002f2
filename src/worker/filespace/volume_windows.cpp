/*
 * Decides from the normalised absolute path, first by asking whether the folder is itself a volume
 * root, then by comparing its volume serial number with its parent's.
 */
#include <cwctype>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/base/windows_api.h"
#include "worker/filespace/volume.h"

namespace pixhaul::worker {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The serial number of the volume that `folder` (through links) lies on.
std::optional<DWORD> volumeSerial(const fs::path& folder) {
    // Without backup semantics a folder cannot be opened. Links are followed, so a link to another
    // volume yields that volume's serial.
    const HANDLE h = ::CreateFileW(exactPath(folder).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    if (!ok) return std::nullopt;
    return info.dwVolumeSerialNumber;
}

// Brings two spellings of one folder to the same text: "C:\Mnt" and "c:\mnt\" both become
// "c:\mnt\".
std::wstring lowerWithSeparator(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    if (text.empty() || text.back() != L'\\') text += L'\\';
    return text;
}

// `folder` is the root of the volume that holds it: a drive's root or a volume mounted on
// an empty folder.
bool isVolumeRoot(const fs::path& folder) {
    const std::wstring wide = folder.wstring();
    std::vector<wchar_t> buf(wide.size() + MAX_PATH + 2);
    if (::GetVolumePathNameW(wide.c_str(), buf.data(), static_cast<DWORD>(buf.size())) == 0)
        return false;
    // The system answers with the root above the path: for "C:\data\x" on drive C that is "C:\",
    // which differs, so the folder is no root.
    return lowerWithSeparator(buf.data()) == lowerWithSeparator(wide);
}

}  // namespace

bool onOtherVolume(const std::string& path) {
    std::error_code ec;
    fs::path folder = fs::absolute(pathOf(path), ec).lexically_normal();
    if (ec) return false;
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    const std::optional<DWORD> own = volumeSerial(folder);
    // Read before the root test, so an unreadable folder gives false even if it is a root.
    if (!own) return false;
    if (isVolumeRoot(folder)) return true;
    const fs::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) return true;
    const std::optional<DWORD> above = volumeSerial(parent);
    // A parent that cannot be read leaves `above` empty, which gives false.
    return above && *own != *above;
}

}  // namespace pixhaul::worker
