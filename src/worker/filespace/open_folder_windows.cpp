/*
 * Carries out the folder calls by whole path alone, leaving the name parameters unused. Opening,
 * creating, renaming and stamping are handed on to the shared helpers, while the read-only test
 * and the two removals talk to the system or the standard library here. Those two add a failure to
 * the caller's err and treat a missing file as nothing to remove.
 */
#include <filesystem>
#include <system_error>

#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/base/windows_api.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/open_folder.h"

// Windows resolves each call's whole path: no folder is held.
namespace pixhaul::worker {

namespace fs = std::filesystem;

OpenFolder::~OpenFolder() = default;

Error OpenFolder::open(const std::string& path, std::shared_ptr<const OpenFolder>& out) {
    out = byPath(path);
    return {};
}

std::shared_ptr<const OpenFolder> OpenFolder::byPath(const std::string& path) {
    return std::shared_ptr<OpenFolder>(new OpenFolder(path));
}

bool OpenFolder::held() const { return false; }

Error OpenFolder::openSource(const std::string&, const std::string& whole, SourceFile& out) const {
    return SourceFile::openForReading(whole, out);
}

Error OpenFolder::createNew(const std::string&, const std::string& whole, File& out) const {
    return File::createNew(whole, out);
}

Error OpenFolder::rename(const std::string&, const std::string& wholeFrom, const std::string&,
                         const std::string& wholeTo) const {
    return renameReplacing(wholeFrom, wholeTo);
}

PathStamp OpenFolder::stamp(const std::string&, const std::string& whole) const {
    return readStamp(longPath(pathOf(whole)));
}

bool OpenFolder::readOnly(const std::string&, const std::string& whole) const {
    const DWORD attributes = ::GetFileAttributesW(longPath(pathOf(whole)).c_str());
    // Folders are ruled out because Windows uses their read-only attribute for other ends than
    // refusing writes. For a link, the attributes are its own.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Opened as itself (a link not followed) with the right to delete it, looked at, and marked
// for deletion through that same handle: nothing made at the name meanwhile can be removed.
bool OpenFolder::removeIfSame(const std::string&, const std::string& whole,
                              const FileIdentity& file, Error& err) const {
    // Backup semantics are needed to open a folder at all, so a folder found at the name is
    // compared like a file. Sharing everything avoids clashing with handles that others already
    // hold for reading or writing.
    const HANDLE h = ::CreateFileW(
        longPath(pathOf(whole)).c_str(), DELETE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            err = Error::join(
                err, Error::path("remove", whole,
                                 std::error_code(static_cast<int>(code), std::system_category())));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool removed = false;
    // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. The high half is
    // widened before the shift, which would otherwise push it out of its type. When the query
    // fails, the file is not known to be the same and stays.
    if (::GetFileInformationByHandle(h, &info) &&
        FileIdentity{info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow} == file) {
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        // This only marks the file; the deletion follows as handles close, so the CloseHandle
        // below is part of it.
        removed = ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
        // The error code is read before CloseHandle, which could overwrite it.
        if (!removed)
            err = Error::join(err, Error::path("remove", whole,
                                               std::error_code(static_cast<int>(::GetLastError()),
                                                               std::system_category())));
    }
    ::CloseHandle(h);
    return removed;
}

bool OpenFolder::remove(const std::string&, const std::string& whole, Error& err) const {
    std::error_code ec;
    // A missing file gives false with `ec` clear, a folder with entries sets `ec`, and a link goes
    // without its target.
    const bool removed = fs::remove(longPath(pathOf(whole)), ec);
    if (ec) err = Error::join(err, Error::path("remove", whole, ec));
    return removed;
}

}  // namespace pixhaul::worker
