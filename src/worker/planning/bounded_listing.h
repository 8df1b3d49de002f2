#pragma once
// Planning's reads of the filespace (whether the mount is there, what a path is, the SKU
// folders of a product type, the images of a category), each made on a listing thread and
// waited for with a bound: a read that gives no answer for the bound ends planning with
// ErrStoppedResponding, and a stop request ends the wait within kStopPoll with ErrCancelled.
// A listing answers with every page of entries and every entry's information, so a large
// folder on a slow filespace is listed however long it takes while each call answers; the
// bound counts from its last answer.
// What the read itself found, errors included, comes back as listing.h gives it, and the
// reader's notes reach `note` on the caller's thread once the read has answered, in the
// order they arose. A read that is given up is left to its thread, which ends when the
// filespace answers (or with the process) and touches nothing of the caller's by then.
//
// Thread-safety: one caller thread at a time; the listing thread is the object's own.

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "worker/base/error.h"
#include "worker/base/file_stamp.h"
#include "worker/base/thread.h"
#include "worker/filespace/folder_reader.h"
#include "worker/filespace/mount_rule.h"
#include "worker/planning/listing.h"

namespace pixhaul::worker {

class BoundedListing {
  public:
    // A bound of 0 waits as long as the filespace takes (a stop still ends the wait).
    // `root` is the filespace root the reads keep to (see FilespaceReader).
    BoundedListing(std::stop_token cancel, std::chrono::milliseconds bound, std::string root,
                   NoteFn note);
    // Lets the listing thread end; waits for it unless its read was given up.
    ~BoundedListing();
    BoundedListing(const BoundedListing&) = delete;
    BoundedListing& operator=(const BoundedListing&) = delete;

    Error readMount(const std::string& mountPoint, MountRead& out);
    Error infoOf(const std::string& path, PathInfo& out);
    // The size and time of the file at `path` as it is now (file_stamp.h's readStamp).
    Error stampOf(const std::string& path, PathStamp& out);
    Error listSkus(const std::string& dir, const std::string& prefix, SkuList& out);
    Error readImages(const std::string& dir, const std::string& format, ImageList& out);
    Error selectSource(const std::string& dir, const std::string& format, bool published,
                       SourceChoice& out);
    // Which of `candidates` hold exactly the bytes of `source` (see same_bytes.h). The bound
    // applies to each piece of the source read, not to the whole comparison.
    Error sameBytes(const std::string& source, const std::vector<std::string>& candidates,
                    std::vector<bool>& out);

    struct Lane;    // what the listing thread shares with the caller
    struct Reader;  // the listing threads' own reader and the notes it made

  private:
    // Runs `read` on the listing thread and waits for its answer.
    Error call(const std::function<void()>& read);
    // The same for a long read that says it is still answering by calling `alive`: the bound
    // then counts from its last sign of life.
    Error callAlive(const std::function<void(const std::function<void()>& alive)>& read);
    void giveUp();
    void passNotes();

    const std::stop_token cancel_;
    const std::chrono::milliseconds bound_;
    const NoteFn note_;
    const std::shared_ptr<Reader> reader_;
    std::shared_ptr<Lane> lane_;  // none until the first read, and after one is given up
    Thread thread_;
};

}  // namespace pixhaul::worker
