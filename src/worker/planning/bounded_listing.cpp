#include "worker/planning/bounded_listing.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "worker/base/long_path.h"
#include "worker/base/mutex.h"
#include "worker/base/paths.h"
#include "worker/base/stall_bound.h"
#include "worker/filespace/same_bytes.h"

namespace pixhaul::worker {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

// One read at a time: the caller hands it over and waits for `done`.
struct BoundedListing::Lane {
    Mutex mu;
    std::condition_variable wake;
    std::optional<std::function<void()>> read GUARDED_BY(mu);  // handed over, not yet taken
    std::uint64_t handed GUARDED_BY(mu) = 0;                   // reads handed over so far
    std::uint64_t done GUARDED_BY(mu) = 0;                     // reads answered so far
    std::uint64_t signs GUARDED_BY(mu) = 0;  // signs of life of the read under way
    bool closing GUARDED_BY(mu) = false;

    void alive() {
        MutexLock lock(mu);
        ++signs;
    }

    void serve() {
        MutexLock lock(mu);
        for (;;) {
            while (!closing && !read) lock.wait(wake);
            if (!read) return;
            std::function<void()> work = std::move(*read);
            read.reset();
            lock.unlock();
            work();
            lock.lock();
            ++done;
            wake.notify_all();
        }
    }
};

// Made on the listing thread at its first read, since finding where the root lies reads the
// filespace too; used by listing threads only, one read at a time.
struct BoundedListing::Reader {
    explicit Reader(std::string r) : root(std::move(r)) {}
    const std::string root;
    std::unique_ptr<FilespaceReader> reader;  // listing threads only

    Mutex mu;
    std::vector<std::string> notes GUARDED_BY(mu);  // made by a read, not yet passed on

    const FilespaceReader& get() {
        if (!reader)
            reader = std::make_unique<FilespaceReader>(root, [this](std::string text) {
                MutexLock lock(mu);
                notes.push_back(std::move(text));
            });
        return *reader;
    }
};

BoundedListing::BoundedListing(std::stop_token cancel, std::chrono::milliseconds bound,
                               std::string root, NoteFn note)
    : cancel_(std::move(cancel)),
      bound_(bound),
      note_(std::move(note)),
      reader_(std::make_shared<Reader>(std::move(root))) {}

BoundedListing::~BoundedListing() {
    if (!lane_) return;
    {
        MutexLock lock(lane_->mu);
        lane_->closing = true;
        lane_->wake.notify_all();
    }
    thread_.join();
}

Error BoundedListing::call(const std::function<void()>& read) {
    return callAlive([read](const std::function<void()>&) { read(); });
}

Error BoundedListing::callAlive(
    const std::function<void(const std::function<void()>& alive)>& read) {
    if (!lane_) {
        auto lane = std::make_shared<Lane>();
        if (!thread_.start([lane] { lane->serve(); })) {
            // No thread to spare: read here, unbounded, rather than not at all.
            read([] {});
            return {};
        }
        lane_ = std::move(lane);
    }
    Lane& lane = *lane_;
    Clock::time_point stallAt = Clock::now() + bound_;
    MutexLock lock(lane.mu);
    // The read runs inside the lane's own serve(), so the lane outlives it.
    Lane* const self = &lane;
    lane.read = [read, self] { read([self] { self->alive(); }); };
    const std::uint64_t ticket = ++lane.handed;
    std::uint64_t signsSeen = lane.signs;
    lane.wake.notify_all();
    for (;;) {
        if (lane.done >= ticket) return {};
        if (cancel_.stop_requested()) break;
        if (lane.signs != signsSeen) {
            signsSeen = lane.signs;
            stallAt = Clock::now() + bound_;
        }
        Clock::time_point wakeAt = Clock::now() + kStopPoll;
        if (bound_.count() > 0) {
            if (Clock::now() >= stallAt) break;
            wakeAt = std::min(wakeAt, stallAt);
        }
        lock.waitUntil(lane.wake, wakeAt);
    }
    lock.unlock();
    giveUp();
    return cancel_.stop_requested() ? ErrCancelled : ErrStoppedResponding;
}

// The listing thread is blocked in the filespace: it is told to end once its read returns,
// and left to it.
void BoundedListing::giveUp() {
    {
        MutexLock lock(lane_->mu);
        lane_->closing = true;
    }
    thread_.detach();
    lane_.reset();
}

// Each read writes into an answer of its own, shared with the caller, so that a read given
// up writes into nothing the caller still uses.

void BoundedListing::passNotes() {
    std::vector<std::string> notes;
    {
        MutexLock lock(reader_->mu);
        notes.swap(reader_->notes);
    }
    if (note_)
        for (std::string& text : notes) note_(std::move(text));
}

Error BoundedListing::readMount(const std::string& mountPoint, MountRead& out) {
    auto answer = std::make_shared<MountRead>();
    Error err = call([answer, mountPoint] { *answer = worker::readMount(mountPoint); });
    if (!err) out = *answer;
    return err;
}

Error BoundedListing::infoOf(const std::string& path, PathInfo& out) {
    auto answer = std::make_shared<PathInfo>();
    Error err = call([answer, path] { *answer = worker::infoOf(path); });
    if (!err) out = *answer;
    return err;
}

Error BoundedListing::stampOf(const std::string& path, PathStamp& out) {
    auto answer = std::make_shared<PathStamp>();
    Error err = call([answer, path] { *answer = readStamp(longPath(pathOf(path))); });
    if (!err) out = *answer;
    return err;
}

Error BoundedListing::listSkus(const std::string& dir, const std::string& prefix, SkuList& out) {
    auto answer = std::make_shared<SkuList>();
    Error err = callAlive([answer, reader = reader_, dir, prefix](const AnsweredFn& alive) {
        *answer = reader->get().listSkus(dir, prefix, alive);
    });
    if (err) return err;
    passNotes();
    out = std::move(*answer);
    return {};
}

Error BoundedListing::readImages(const std::string& dir, const std::string& format,
                                 ImageList& out) {
    auto answer = std::make_shared<ImageList>();
    Error err = callAlive([answer, reader = reader_, dir, format](const AnsweredFn& alive) {
        *answer = reader->get().readImages(dir, format, alive);
    });
    if (err) return err;
    passNotes();
    out = std::move(*answer);
    return {};
}

Error BoundedListing::sameBytes(const std::string& source,
                                const std::vector<std::string>& candidates,
                                std::vector<bool>& out) {
    auto answer = std::make_shared<std::vector<bool>>();
    Error err = callAlive([answer, source, candidates](const std::function<void()>& alive) {
        *answer = worker::sameBytes(source, candidates, alive);
    });
    if (!err) out = *answer;
    return err;
}

Error BoundedListing::selectSource(const std::string& dir, const std::string& format,
                                   bool published, SourceChoice& out) {
    auto answer = std::make_shared<SourceChoice>();
    Error err =
        callAlive([answer, reader = reader_, dir, format, published](const AnsweredFn& alive) {
            *answer = reader->get().selectSource(dir, format, published, alive);
        });
    if (err) return err;
    passNotes();
    out = std::move(*answer);
    return {};
}

}  // namespace pixhaul::worker
