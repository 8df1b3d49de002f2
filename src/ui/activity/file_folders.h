#pragma once
// FileFolders: which planned file a log line is about, so its row can tell where the file
// comes from and where it goes (two files of one name from different folders look alike in
// the log otherwise). The run hands over its plan before its first line about copying; name
// lines and "Could not copy" lines then name files in plan order, so each name's files are
// handed out in that order. Lines show a name by the engine's one rule (shownText: quoted,
// with escapes, where it could not be seen as it is), so files are found by that text.
//
// Thread-safety: every member may be called from any thread; `mu_` is a leaf lock.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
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
    // A new plan: every file's name with its folders, in plan order.
    void setPlan(const std::vector<worker::PlannedCopy>& files);
    void clear();
    // The folders of the file `line` is about: a name line (the name, quoted or not) or a
    // "Could not copy <name>: <reason>" line; that file is then taken. Nothing for others.
    std::optional<FileFolders> take(const std::string& line);

  private:
    std::optional<FileFolders> takeName(const std::string& shown);  // mu_ held

    std::mutex mu_;
    // guarded by mu_: per destination file name as lines show it, its files' folders in plan
    // order
    std::unordered_map<std::string, std::deque<FileFolders>> byName_;
};

// The SKU folder of a source image: the folder that holds its "product_images" folder
// (<SKU>/product_images/images/<category>/<name>); empty when the path has none.
std::string skuFolderOf(const std::string& src);

// `text` without one pair of surrounding quotes ("", “”, ‘’ or '').
std::string unquoted(const std::string& text);

}  // namespace pixhaul::ui
