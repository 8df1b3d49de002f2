#pragma once
// Copying one file safely: the bytes go to "<dest>.part" (a shorter name of its own in the
// same folder where that one would pass the name limit, see partPathFor) and are renamed
// over the destination only when complete, so a destination is only ever absent, the old
// file, or the whole new file, carrying its source's modification time. The ".part" is always a new
// file of our own, created exclusively (whatever was at its name goes first, links unfollowed:
// the run holds its destination's lock, so that can only be a dead run's), and a source
// whose size is not the planned one when opened or when read to its end never lands. A
// failure or a stop removes the ".part" file, and only the one this copy made (compared by
// its identity), so a copy let go by its run that ends late never removes a later try's;
// a stop seen before the ".part" is made makes none. The destination's folder is made before the
// source is opened; copies that share KnownFolders look at each folder once (and at no destination
// in a folder they made), and a folder that goes missing later is made again when its ".part"
// cannot be created. The bytes go through the chunk pump (1 MiB chunks, a few read ahead, or the
// kernel's own copy between local files), so memory stays at a few MiB per call. copyFile runs on
// the caller's thread, apart from the pump's readers; the stop token may be set from any thread and
// is polled before each chunk.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

#include "worker/base/catalog.h"
#include "worker/base/error.h"
#include "worker/base/mutex.h"
#include "worker/copying/chunk_pump.h"
#include "worker/filespace/file_io.h"
#include "worker/filespace/folder_handles.h"

namespace pixhaul::worker {

using StartFn = std::function<void()>;

struct CopyOutcome {
    bool copied = false;  // false with no error: the destination already held the file
    Error error;
    bool partRemoved = false;  // with an error: a ".part" of this copy existed and is gone
    bool kept = false;  // not copied, no error: the file there is read-only and stays as it is
};

// The destination folders that copies sharing this have made sure of, and which of them
// they made (nothing can be there yet in those), and the folders they hold open. Thread-safe.
class KnownFolders {
  public:
    // Nothing when `folder` is not known; whether these copies made it when it is.
    std::optional<bool> made(const std::string& folder) const;
    void add(const std::string& folder, bool made);
    // False when `folder` was known already (and stays as it was).
    bool addIfNew(const std::string& folder, bool made);
    FolderHandles& handles() { return handles_; }
    // Held while a copy makes a folder, so that copies never race to make the same one.
    Mutex& makingMutex() { return making_; }

  private:
    Mutex making_ ACQUIRED_BEFORE(mu_);
    mutable Mutex mu_;
    std::map<std::string, bool> folders_ GUARDED_BY(mu_);
    FolderHandles handles_;
};

// A copy leaves the destination as it is: a regular file with the planned size and time
// (the file already copied), or another regular file that the user made read-only (see
// OpenFolder::readOnly), which is kept rather than replaced: it holds what they meant to keep.
bool alreadyThere(const PlannedCopy& file);

// Copies file.Src to file.Dest unless already there. `onStart` runs once the source is
// open, just before the ".part" file is made; a stop requested by then (by onStart itself,
// say) ends the copy with ErrCancelled and no ".part". `onChunk` runs after every chunk
// written. Either may be empty. `pump` sets how the bytes flow, among them the stall bound
// (ErrStalled). `folders`, if given, spares a look at a folder an earlier copy made sure of.
CopyOutcome copyFile(const std::stop_token& cancel, const PlannedCopy& file, const ChunkFn& onChunk,
                     const StartFn& onStart, const PumpSettings& pump = {},
                     KnownFolders* folders = nullptr);

// The short reason shown for a failed file: the OS message alone for file-system errors
// (no operation, no path), otherwise the error's own text.
std::string failReason(const Error& err);

}  // namespace pixhaul::worker
