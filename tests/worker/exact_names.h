#pragma once
// Files and folders by their exact names in tests, names Windows would otherwise change
// included ("TQ318." would be "TQ318", "CON.tif" the console): on Windows every call goes
// through the verbatim form, made here apart from the engine's own; elsewhere names are
// plain. Paths are absolute UTF-8 text. One thread.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "worker/base/paths.h"

#ifdef _WIN32
#include "worker/base/windows_api.h"
#endif

namespace pixhaul::testing {

#ifdef _WIN32

inline std::wstring verbatim(const std::string& path) {
    return L"\\\\?\\" + worker::pathOf(path).lexically_normal().make_preferred().native();
}

// Creates the file and every missing folder above it, each element as spelt.
inline bool writeExact(const std::string& path, const std::string& content) {
    const std::filesystem::path p = worker::pathOf(path).lexically_normal().make_preferred();
    std::filesystem::path at = p.root_path();
    for (const std::filesystem::path& element : p.parent_path().relative_path()) {
        at /= element;
        ::CreateDirectoryW((L"\\\\?\\" + at.native()).c_str(), nullptr);
    }
    HANDLE h = ::CreateFileW(verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size();
    ::CloseHandle(h);
    return ok;
}

inline std::string readExact(const std::string& path) {
    HANDLE h = ::CreateFileW(verbatim(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(cannot open)";
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    ::CloseHandle(h);
    return out;
}

// Removes a folder and everything in it by exact names (the standard library's own removal
// would miss "TQ318." and "CON.tif").
inline void removeExact(const std::wstring& verbatimPath) {
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW((verbatimPath + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = verbatimPath + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeExact(child);
            } else {
                ::DeleteFileW(child.c_str());
            }
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
    }
    ::RemoveDirectoryW(verbatimPath.c_str());
}

inline void removeExact(const std::string& path) { removeExact(verbatim(path)); }

#else

inline bool writeExact(const std::string& path, const std::string& content) {
    const std::filesystem::path p = worker::pathOf(path);
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

inline std::string readExact(const std::string& path) {
    std::ifstream in(worker::pathOf(path), std::ios::binary);
    if (!in) return "(cannot open)";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void removeExact(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(worker::pathOf(path), ec);
}

#endif

}  // namespace pixhaul::testing
