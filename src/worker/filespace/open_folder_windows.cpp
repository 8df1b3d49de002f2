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
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool OpenFolder::remove(const std::string&, const std::string& whole, Error& err) const {
    std::error_code ec;
    const bool removed = fs::remove(longPath(pathOf(whole)), ec);
    if (ec) err = Error::join(err, Error::path("remove", whole, ec));
    return removed;
}

}  // namespace pixhaul::worker
