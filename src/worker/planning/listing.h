#pragma once
// Reading the filespace for planning: the SKU folders of a product type folder, the images
// of a category folder and the choice between published images and newest versions. Every
// name is read exactly as it is spelt. Links are followed while they stay inside the
// filespace; one that leads outside is not, and a note says so. Names that cannot be read
// (no UTF-8 form, or what the entry is cannot be found out) are counted and noted, never
// dropped in silence. A folder the process has no descriptor left to list is listed again
// once others have closed theirs, never taken for an empty one. Only reads; a
// FilespaceReader may be used from one thread at a time (withNotes gives one for each
// thread), and a call may block as long as the file system does.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/filespace/folder_reader.h"

namespace pixhaul::worker {

struct SkuList {
    std::vector<std::string> names;  // as spelt in the filespace, sorted byte-wise
    Error error;
    bool outside = false;  // the folder leads outside the filespace and was not read
};

struct ImageList {
    std::vector<std::string> names;           // sorted byte-wise
    std::map<std::string, FileStamp> stamps;  // size and modification time by name
    Error error;
};

struct SourceChoice {
    std::string folder;  // the folder actually read: the category folder or its "_published"
    std::vector<std::string> names;
    std::map<std::string, FileStamp> stamps;
    Error error;
};

using NoteFn = std::function<void(std::string)>;
// Of a folder's image names (sorted), the ones a job takes, sorted.
using NameChoice = std::function<std::vector<std::string>(const std::vector<std::string>& names)>;

// The sub-folder of a category folder that holds its published images.
inline constexpr const char* kPublishedFolder = "_published";

class FilespaceReader {
  public:
    // `root` is the filespace root; `note` receives the notes about links and unreadable
    // names as they arise.
    FilespaceReader(const std::string& root, NoteFn note);
    // The same filespace, found out once, with notes going to `note`.
    FilespaceReader withNotes(NoteFn note) const;

    // Each read calls `answered` (may be empty) whenever the file system has answered one
    // of its calls (see readFolder).

    // Sub-folders of `dir` whose names begin with `prefix`, compared by their nameKeys (so
    // in any letter case and either Unicode form).
    SkuList listSkus(const std::string& dir, const std::string& prefix,
                     const AnsweredFn& answered = {}) const;
    // Regular files directly in `dir` that are images of `format`, not hidden by a leading
    // dot; with `choose`, only those it takes, and only theirs are looked at further (size
    // and time). A missing folder is no error: it holds no images.
    ImageList readImages(const std::string& dir, const std::string& format,
                         const AnsweredFn& answered = {}, const NameChoice& choose = {}) const;
    // With `published`, the images of dir/_published when it has any of the format;
    // otherwise the newest versions in `dir` (only theirs looked at further).
    SourceChoice selectSource(const std::string& dir, const std::string& format, bool published,
                              const AnsweredFn& answered = {}) const;

  private:
    FilespaceReader() = default;
    FolderRead read(const std::string& dir, Looking looking, const NameFilter& keep,
                    const AnsweredFn& answered, const PickFn& pick = {}) const;

    std::string rootLocation_;
    NoteFn note_;
};

}  // namespace pixhaul::worker
