#pragma once
// Reading one folder of the filespace by its exact name: the entries it holds, what each is
// (links followed, with where a link leads), and where the folder itself really is, so that
// planning can keep to the filespace and say what it could not read. Names come back as
// UTF-8 text; on Windows a name with no UTF-8 form (a stray UTF-16 half) is reported as
// unreadable rather than dropped. Each call only reads and may block as long as the file
// system does; safe from any thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "worker/base/file_stamp.h"

namespace pixhaul::worker {

enum class EntryKind { Folder, File, Other };  // File: a regular file

struct FolderEntry {
    // The name as UTF-8 text; for a name that has none, an approximation for the filters
    // only (with U+FFFD in place of what could not be converted).
    std::string name;
    bool nameReadable = true;
    bool infoReadable = true;           // what the entry is could be read
    EntryKind kind = EntryKind::Other;  // what it is, through a link
    FileStamp stamp;                    // for a regular file
    bool link = false;
    std::string target;  // for a link: its location (see locationOf); empty when unknown
};

// Which entries a reader cares about: whatever the listing itself already tells apart is
// dropped without asking the file system about each entry.
enum class Looking { Folders, Files };

struct FolderRead {
    std::vector<FolderEntry> entries;  // the kind looked for, whose names `keep` accepted
    std::string location;              // where the folder is; empty when unknown
    bool missing = false;              // the folder (or a folder above it) does not exist
    bool outside = false;              // it lies outside `within`: not listed
    std::error_code cause;             // the folder could not be listed (not when missing)
};

using NameFilter = std::function<bool(std::string_view name)>;
// Called each time the file system has answered a call of a listing (a page of entries, an
// entry's information), so that a caller that bounds the wait can tell a large folder on a
// slow filespace from one that stopped answering.
using AnsweredFn = std::function<void()>;
// Which of a listed folder's entries to go on with, one flag each, given them all once the
// listing is done: only those kept are asked about further. On POSIX the listing tells a
// regular file from the rest but gives no size or time, so those of a regular file (its
// stamp, not yet read when it is picked) are read for the files kept alone.
using PickFn = std::function<std::vector<bool>(const std::vector<FolderEntry>& entries)>;

// The entries of `dir` of the kind looked for whose names pass `keep`; also those whose
// information or name could not be read but whose name passes (so they can be counted).
// "." and ".." never come back. A folder whose location is not within `within` (a location;
// empty: anywhere) is opened but not listed. `answered` and `pick` (all kept) may be empty.
FolderRead readFolder(const std::string& dir, Looking looking, const NameFilter& keep,
                      const std::string& within, const AnsweredFn& answered = {},
                      const PickFn& pick = {});

// Where `path` really is: every link on the way resolved, in a form only comparable with
// other locations. Empty when it cannot be found out.
std::string locationOf(const std::string& path);

// `location` is `root` or lies below it. An unknown location or root counts as within:
// nothing is left out on a guess.
bool isWithin(const std::string& location, const std::string& root);

// What is at `path`, links followed, read by its exact name. Folders and regular files are
// told apart; anything else, or nothing readable, is Other with `readable` saying which.
struct PathInfo {
    bool readable = false;
    EntryKind kind = EntryKind::Other;
};
PathInfo infoOf(const std::string& path);

#ifdef _WIN32
// UTF-16 text from the system as UTF-8; false when it holds a stray surrogate half, in which
// case `out` holds it with U+FFFD in that place.
bool utf8OfWide(std::wstring_view wide, std::string& out);
#endif

}  // namespace pixhaul::worker
