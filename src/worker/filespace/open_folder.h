#pragma once
// A folder held open so that the files in it are opened, made, renamed, looked at and
// removed by their names alone. On POSIX it is a path-only descriptor (O_PATH, which costs
// the file system no open of its own) and the calls are the *at calls against it, so the
// system walks the folder's path once instead of on every call. On Windows, and where the
// folder could not be opened, a call names the file's whole path, as a plain call would.
// Each call takes the file's name in the folder and its whole path, which errors name and
// which the whole-path form uses.
//
// A folder removed while it is held stays a dead folder to its descriptor: calls in it fail
// as they would for its missing path (nothing is made there), and whoever makes the folder
// again opens it again (see FolderHandles).
//
// Thread-safety: every call from any thread; the descriptor is closed with the last owner.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/source_file.h"

namespace pixhaul::worker {

class OpenFolder {
  public:
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // The folder at `path` (UTF-8 text). Fails where it cannot be opened as a folder; the
    // caller then goes by whole paths (byPath).
    static Error open(const std::string& path, std::shared_ptr<const OpenFolder>& out);
    // A stand-in that names whole paths in every call.
    static std::shared_ptr<const OpenFolder> byPath(const std::string& path);

    const std::string& path() const { return path_; }
    // Whether the calls go through an open folder rather than whole paths.
    bool held() const;

    // See SourceFile::openForReading.
    Error openSource(const std::string& name, const std::string& whole, SourceFile& out) const;
    // See File::createNew.
    Error createNew(const std::string& name, const std::string& whole, File& out) const;
    // Renames `from` over `to`, both in this folder.
    Error rename(const std::string& from, const std::string& wholeFrom, const std::string& to,
                 const std::string& wholeTo) const;
    // As readStamp: links are followed.
    PathStamp stamp(const std::string& name, const std::string& whole) const;
    // A regular file at the name that its user has made read-only: the read-only attribute
    // on Windows; elsewhere no write permission for the user in its permission bits (the
    // owner's bit for the user's own file), whatever privileges the process has besides.
    bool readOnly(const std::string& name, const std::string& whole) const;
    // Removes whatever is at the name, as itself (a link is never followed; a folder only when
    // empty). True when something was removed; nothing there is no error.
    bool remove(const std::string& name, const std::string& whole, Error& err) const;
    // Removes the file at the name only when it is still `file` (never a file made since
    // under the same name, a link never followed). True when it was removed.
    bool removeIfSame(const std::string& name, const std::string& whole, const FileIdentity& file,
                      Error& err) const;

  private:
    explicit OpenFolder(std::string path) : path_(std::move(path)) {}

    std::string path_;
#ifndef _WIN32
    // The file system of the folder and of the files made in it, asked once a file is made.
    std::uint64_t device() const;

    int fd_ = -1;
    mutable std::atomic<std::int64_t> device_{-1};  // -1: not asked yet
#endif
};

}  // namespace pixhaul::worker
