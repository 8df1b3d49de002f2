#pragma once
// Which source each file name holds in one destination folder of the one-folder-per-category
// layout, where files of many SKUs share a folder and numbered names ("front_2.tif") tell
// them apart. Size and time cannot tell two SKUs' exports apart, so the folder keeps a small
// text file that says, per name, which source (its path below the filespace root) the name
// was given to; a name then stays with its source in later runs, whatever SKUs join in
// between.
//
// The file is checked as a whole: its first line names the format, its version and a
// check value (CRC-32) of everything after it, and every entry must make sense. A record
// that fails the check is never half-read: it reads as unreadable, which the caller treats
// as no record at all (and says so). A record of the first version, which had no check
// value, reads as absent. Reading never fails a run. Saving goes through a temporary file of
// its own and a rename, so a reader finds the old record or the new one, never a mix; on
// Windows the file is hidden, as its leading dot hides it elsewhere.
// One object per folder, used by one thread at a time.

#include <map>
#include <string>
#include <string_view>

#include "worker/base/error.h"

namespace pixhaul::worker {

class NameRecord {
  public:
    // The record's file name inside its folder. The leading dot keeps it out of every plan.
    static constexpr const char* kFileName = ".pix-haul-names";

    // The record of `folder`; absent when the folder has none.
    static NameRecord load(const std::string& folder);

    enum class State {
        Absent,      // no record: the folder was filled by an earlier version, if at all
        Usable,      // read whole and checked
        Unreadable,  // something is in its place that fails the check, or cannot be read
    };
    State state() const { return state_; }
    // The record can be trusted to say which source each recorded name holds.
    bool usable() const { return state_ == State::Usable; }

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

    // The text of the record file, and back. Text that fails the check reads as an empty
    // record that is Unreadable (or Absent, for the first version's form).
    std::string serialize() const;
    static NameRecord parse(const std::string& text);
    // `body` (the entries, one per line) under the first line that checks it.
    static std::string withCheck(std::string_view body);

  private:
    struct Entry {
        std::string name;  // as spelt
        std::string source;
    };
    std::map<std::string, Entry> byName_;           // by the name's nameKey
    std::map<std::string, std::string> nameKeyOf_;  // source -> the name's nameKey
    State state_ = State::Absent;
    bool changed_ = false;
};

}  // namespace pixhaul::worker
