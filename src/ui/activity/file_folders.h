#pragma once
// FileFolders: which planned file a log line is about, so its row can tell where the file
// comes from and where it goes (two files of one name from different folders look alike in
// the log otherwise). The run hands over its plan before its first line about copying, and
// tells of each line about one file, by the file's index in the plan, just before the line
// goes into the log (RunOptions::fileLine). Lines are read in the order they went in, so the
// next line told of is the next such line read; every other line is about no one file. A
// line is never matched to a file by its name: failures are said when they happen, second
// tries after the rest, so the order of names says nothing.
//
// Thread-safety: every member may be called from any thread; `mu_` is a leaf lock.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "worker/base/catalog.h"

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
    // The engine is about to log `line` about the planned file `index`.
    void fileLine(std::int64_t index, const std::string& line);
    // The folders of the file `line` is about, when it is the next line told of by fileLine;
    // nothing for every other line.
    std::optional<FileFolders> take(const std::string& line);

  private:
    std::mutex mu_;
    // guarded by mu_
    std::vector<FileFolders> byIndex_;                       // the plan's files' folders
    std::deque<std::pair<std::int64_t, std::string>> told_;  // lines told of, not yet read
};

// The SKU folder of a source image: the folder that holds its "product_images" folder
// (<SKU>/product_images/images/<category>/<name>); empty when the path has none.
std::string skuFolderOf(const std::string& src);

}  // namespace pixhaul::ui
