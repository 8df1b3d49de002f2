#pragma once
// FileFolders: the folders of the planned file a log line is about, so its row can tell
// where the file comes from and where it goes (two files of one name from different folders
// look alike in the log otherwise). The run hands over its plan before its first line about
// copying, and each line about one file carries the file's index in the plan
// (worker::LogLine); a line is never matched to a file by its text.
//
// Thread-safety: every member may be called from any thread; `mu_` is a leaf lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "worker/base/catalog.h"
#include "worker/base/mutex.h"

namespace pixhaul::ui {

struct FileFolders {
    std::string from;  // the source's folder
    std::string to;    // the destination's folder
    std::string sku;   // the SKU folder the file comes from; empty when its path has none
};

class PlanIndex {
  public:
    // A new plan: every file's folders, by its index in the plan.
    void setPlan(const std::vector<worker::PlannedCopy>& files);
    void clear();
    // The folders of the planned file `index`; nothing for an index outside the plan
    // (worker::kNoFile among them).
    std::optional<FileFolders> foldersOf(std::int64_t index) const;

  private:
    mutable worker::Mutex mu_;
    std::vector<FileFolders> byIndex_ GUARDED_BY(mu_);  // the plan's files' folders
};

// The SKU folder of a source image: the folder that holds its "product_images" folder
// (<SKU>/product_images/images/<category>/<name>); empty when the path has none.
std::string skuFolderOf(const std::string& src);

}  // namespace pixhaul::ui
