/*
 * Words an error code in English on Windows. systemMessage first reduces the code to a Windows
 * error number, then tries the system's English text, then the table of ready sentences, and last
 * a sentence with the bare number. An errno value goes through the errno table on the way, so
 * EEXIST is worded as ERROR_FILE_EXISTS. An empty string from either text source means "try the
 * next one".
 */
#include <cerrno>
#include <string_view>
#include <utility>

#include "worker/base/error.h"
#include "worker/base/error_words.h"
#include "worker/base/paths.h"
#include "worker/base/windows_api.h"

namespace pixhaul::worker {

namespace {

// The C library's errno values that the C++ library's file functions report on Windows,
// with the Windows error a Windows program would have met in their place.
constexpr std::pair<int, DWORD> kWindowsErrorOfErrno[] = {
    {EEXIST, ERROR_FILE_EXISTS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    // A file where a folder of the path should be: Windows cannot find the path.
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ENOSPC, ERROR_DISK_FULL},
    {EIO, ERROR_IO_DEVICE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EBUSY, ERROR_BUSY},
    {EROFS, ERROR_WRITE_PROTECT},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBADF, ERROR_INVALID_HANDLE},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {EAGAIN, ERROR_NOT_ENOUGH_MEMORY},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
};

// For a Windows without English texts (a system in another language with no English pack).
constexpr std::pair<DWORD, std::string_view> kOwnWords[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this operation."},
    {ERROR_WRITE_PROTECT, "The disk is write-protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_CRC, "The data on the disk cannot be read (cyclic redundancy check)."},
    {ERROR_NOT_SAME_DEVICE, "The file cannot be moved to a different disk drive."},
    {ERROR_SHARING_VIOLATION, "The file is being used by another process."},
    {ERROR_LOCK_VIOLATION, "Another process has locked a portion of the file."},
    {ERROR_HANDLE_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_UNEXP_NET_ERR, "An unexpected network error occurred."},
    {ERROR_NETNAME_DELETED, "The network name is no longer available."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "A file or folder of that name already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or extension is too long."},
    {ERROR_DIRECTORY, "The folder name is invalid."},
    {ERROR_NO_UNICODE_TRANSLATION, "The name has characters that cannot be translated."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_FILE_CORRUPT, "The file or folder is corrupted and unreadable."},
    {ERROR_TIMEOUT, "The operation timed out."},
};

// Line breaks inside a system text become spaces; the trailing one goes.
std::string oneLine(std::wstring_view text) {
    std::wstring out;
    for (const wchar_t c : text) {
        const bool space = c == L'\r' || c == L'\n' || c == L' ' || c == L'\t';
        // Drops leading blanks and all but the first of a run, so "Disk\r\n full.\r\n" becomes
        // "Disk full. " here and the loop below removes the last space.
        if (space && (out.empty() || out.back() == L' ')) continue;
        out += space ? L' ' : c;
    }
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return textOf(std::filesystem::path(out));
}

}  // namespace

unsigned long windowsErrorOf(const std::error_code& ec) {
    // Value 0 means success whatever the category, so this comes before the category is looked at.
    if (!ec) return 0;
    if (ec.category() == std::system_category()) return static_cast<unsigned long>(ec.value());
    // Other categories number their errors in their own way; looking such a number up as an errno
    // could match an unrelated error.
    if (ec.category() != std::generic_category()) return 0;
    // Several errno values may share one Windows error: EACCES, EPERM and EISDIR all give
    // ERROR_ACCESS_DENIED. One that is not listed falls through to 0.
    for (const auto& [errnoValue, windowsError] : kWindowsErrorOfErrno)
        if (errnoValue == ec.value()) return windowsError;
    return 0;
}

std::string ownWindowsWords(unsigned long code) {
    for (const auto& [known, words] : kOwnWords)
        if (known == code) return std::string(words);
    return {};
}

std::string englishSystemText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
    // argument, which is why the pointer's own address is passed under a cast. IGNORE_INSERTS
    // leaves placeholders such as %1 as they are, since no arguments are supplied. Naming one
    // exact language makes the call fail when that language is absent instead of falling back to
    // the user's, and the caller relies on that failure.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return {};
    // The view points into the system's buffer, so the text must be copied out before LocalFree.
    std::string text = oneLine(std::wstring_view(buffer, length));
    ::LocalFree(buffer);
    return text;
}

std::string systemMessage(const std::error_code& ec) {
    const unsigned long code = windowsErrorOf(ec);
    if (code != 0) {
        if (std::string english = englishSystemText(code); !english.empty()) return english;
        if (std::string own = ownWindowsWords(code); !own.empty()) return own;
        return "Windows reported error " + std::to_string(code) + ".";
    }
    // Reached when no Windows error is known, so the code's original value is shown, not the 0
    // that stands for "none". A success code also ends here, as "error 0".
    return "The operation failed (error " + std::to_string(ec.value()) + ").";
}

}  // namespace pixhaul::worker
