#pragma once
// Which source each file name holds in one destination folder of the one-folder-per-category
// layout, where files of many SKUs share a folder and numbered names ("front_2.tif") tell
// them apart. Size and time cannot tell two SKUs' exports apart, so the folder keeps a small
// text file that says, per name, which source (its path below the filespace root) the name
// was given to; a name then stays with its source in later runs, whatever SKUs join in
// between.
//
// Reading never fails a run: a missing record reads as absent, a damaged one as present but
// empty, and lines that make no sense are dropped. Saving goes through a temporary file of
// its own and a rename, so a reader finds the old record or the new one, never a mix.
// One object per folder, used by one thread at a time.

#include <map>
#include <string>

#include "error.h"

namespace pixhaul::worker {

class NameRecord {
  public:
    // The record's file name inside its folder. The leading dot keeps it out of every plan.
    static constexpr const char* kFileName = ".pix-haul-names";

    // The record of `folder`; absent when the folder has none.
    static NameRecord load(const std::string& folder);

    // A record file was found, even a damaged one. A folder without one was filled by an
    // earlier version of the program, if at all.
    bool present() const { return present_; }

    // The source that `name` holds (names compared without regard to letter case), or null.
    const std::string* sourceOf(const std::string& name) const;
    // The name that holds `source`, spelt as recorded, or null.
    const std::string* nameOf(const std::string& source) const;
    // From now on `name` holds `source`; what either was paired with before is dropped.
    void assign(const std::string& name, const std::string& source);
    // Something was assigned that the file does not say yet.
    bool changed() const { return changed_; }

    // Writes the record into `folder`, which must exist.
    Error save(const std::string& folder) const;

    // The text of the record file, and back. Unparsable text reads as no entries.
    std::string serialize() const;
    static NameRecord parse(const std::string& text);

  private:
    struct Entry {
        std::string name;  // as spelt
        std::string source;
    };
    std::map<std::string, Entry> byName_;           // by the name's nameKey
    std::map<std::string, std::string> nameKeyOf_;  // source -> the name's nameKey
    bool present_ = false;
    bool changed_ = false;
};

}  // namespace pixhaul::worker
