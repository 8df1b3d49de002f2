#include "worker/copying/chunk_pump.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "worker/base/mutex.h"
#include "worker/base/stall_bound.h"
#include "worker/base/thread.h"
#include "worker/copying/chunk_loop.h"
#include "worker/copying/kernel_copy.h"
#include "worker/copying/transfer_tuner.h"
#include "worker/filespace/file_ends.h"

namespace pixhaul::worker {

const Error ErrStalled = Error::message("LucidLink stopped responding while this file was read");
const Error ErrStalledOpening =
    Error::message("LucidLink stopped responding while this file was opened");
const Error ErrStalledClosing =
    Error::message("LucidLink stopped responding while this file was closed");
const Error ErrSourceChanged =
    Error::message("it changed while it was being copied; run again to copy the new version");

const Error& stalledIn(FilespaceWatch::Call call) {
    switch (call) {
        case FilespaceWatch::Call::Open:
            return ErrStalledOpening;
        case FilespaceWatch::Call::Close:
            return ErrStalledClosing;
        case FilespaceWatch::Call::Read:
        case FilespaceWatch::Call::Stat:
            break;
    }
    return ErrStalled;
}

bool isStall(const Error& err) {
    return err.is(ErrStalled) || err.is(ErrStalledOpening) || err.is(ErrStalledClosing);
}

namespace {

using Clock = std::chrono::steady_clock;
using Buffer = ChunkBuffer;

// One read's worth of the file, in file order by its index.
struct Chunk {
    Buffer buffer;
    std::size_t count = 0;  // bytes at the start of buffer
    bool eof = false;
    Error error;
};

struct Claim {
    std::int64_t index = 0;
    Buffer buffer;
};

enum class Wait { Ready, Stopped, Stalled };

// What the writer and the reader threads share. It lives as long as its last user, so an
// abandoned read can still hand in its chunk (which nobody takes) when it returns; the
// chunk's memory then goes back to the budget.
class Pipeline {
  public:
    Pipeline(std::shared_ptr<ByteReader> reader, const PumpSettings& settings,
             std::size_t readsAhead)
        : reader_(std::move(reader)),
          settings_(settings),
          lastActivity_(Clock::now()),
          readsAhead_(readsAhead) {}

    // Only between a claim and its hand, or on the writer's thread before it leaves.
    ByteReader& reader() const { return *reader_; }
    std::size_t chunkBytes() const { return settings_.chunkBytes; }
    FilespaceWatch* watch() const { return settings_.watch.get(); }
    FilespaceWatch::CopyId copy() const { return settings_.copy; }

    // ---- reader threads ----

    // The next chunk to read and a buffer for it, once the writer is close enough behind and
    // there is memory for it; nullopt when there is nothing more to read.
    std::optional<Claim> claim() {
        MutexLock lock(mu_);
        Claim c;
        for (;;) {
            if (finished()) return std::nullopt;
            // A copy whose call has gone quiet gets no further call: each would be one more
            // request the filespace may hold for good. Its answer wakes the readers again.
            if (next_ < taken_ + std::int64_t(readsAhead_) && !quiet()) {
                if (!spare_.empty()) {
                    c.buffer = std::move(spare_.back());
                    spare_.pop_back();
                    break;
                }
                if (drawChunk(c.buffer)) break;
            }
            // A chunk written, handed in or given back wakes the readers again.
            lock.wait(readersWake_);
        }
        c.index = next_++;
        ++reading_;
        lastActivity_ = Clock::now();
        lock.unlock();
        if (!c.buffer) c.buffer = std::make_unique_for_overwrite<std::byte[]>(settings_.chunkBytes);
        return c;
    }

    // Bytes arrived: the source is answering.
    void delivered() {
        MutexLock lock(mu_);
        lastActivity_ = Clock::now();
    }

    void hand(std::int64_t index, Chunk chunk) {
        MutexLock lock(mu_);
        --reading_;
        if (left_) {
            drop(chunk.buffer);
            writerWake_.notify_all();  // a writer leaving may wait for the last read out
            return;
        }
        if (chunk.eof || chunk.error) end_ = std::min(end_.value_or(index + 1), index + 1);
        ready_.emplace(index, std::move(chunk));
        writerWake_.notify_all();
        readersWake_.notify_all();  // a known end lets idle readers go
    }

    // ---- the writer ----

    // Waits for chunk `index`. A stop request ends the wait when `stopMatters` (within
    // kStopPoll); the stall bound ends it when reads neither started nor delivered for that
    // long.
    Wait await(std::int64_t index, const std::stop_token& cancel, bool stopMatters, Chunk& out) {
        MutexLock lock(mu_);
        for (;;) {
            if (auto it = ready_.find(index); it != ready_.end()) {
                out = std::move(it->second);
                ready_.erase(it);
                taken_ = index + 1;
                readersWake_.notify_all();
                return Wait::Ready;
            }
            if (stopMatters && cancel.stop_requested()) return Wait::Stopped;
            const Clock::time_point now = Clock::now();
            Clock::time_point wakeAt = now + kStopPoll;
            if (settings_.stallBound.count() > 0) {
                const Clock::time_point stallAt = lastActivity_ + settings_.stallBound;
                if (now >= stallAt) return Wait::Stalled;
                wakeAt = std::min(wakeAt, stallAt);
            }
            lock.waitUntil(writerWake_, wakeAt);
        }
    }

    // A written chunk's buffer, kept for the next read unless the file now holds more
    // buffers than its reads ahead need.
    void recycle(Buffer& buffer) {
        if (!buffer) return;
        MutexLock lock(mu_);
        if (left_ || held_ > readsAhead_ + 1) {
            drop(buffer);
        } else {
            spare_.push_back(std::move(buffer));
        }
        readersWake_.notify_one();
    }

    void setReadsAhead(std::size_t n) {
        MutexLock lock(mu_);
        readsAhead_ = n;
        readersWake_.notify_all();
    }

    // The writer is done: readers take no more chunks and chunks still to come are dropped.
    // The source is handed back here, so that the copy's own close is its last: a reader
    // thread ending late would close it unwatched, after the copy had landed. A read still
    // out (one past the end, as a rule) is waited for while the run's watch keeps the copy
    // and no stop came; one left out keeps the source until it returns, and the copy then
    // lands nothing.
    std::shared_ptr<ByteReader> leave(const std::stop_token& cancel) {
        MutexLock lock(mu_);
        left_ = true;
        while (reading_ > 0 && settings_.watch && !settings_.watch->givenUp(settings_.copy) &&
               !cancel.stop_requested())
            lock.waitFor(writerWake_, kStopPoll);
        std::shared_ptr<ByteReader> source;
        if (reading_ == 0) source = std::move(reader_);
        for (auto& [index, chunk] : ready_) drop(chunk.buffer);
        ready_.clear();
        for (Buffer& buffer : spare_) drop(buffer);
        spare_.clear();
        readersWake_.notify_all();
        return source;
    }

  private:
    bool finished() const REQUIRES(mu_) { return left_ || (end_ && next_ >= *end_); }
    // Takes the watch's lock inside this one (never the other way round).
    bool quiet() const REQUIRES(mu_) {
        return settings_.watch && settings_.watch->stuck(settings_.copy, Clock::now());
    }

    // Memory for one more buffer, with the budget's buffer for it (without a budget the
    // caller makes one): a file's first is always granted.
    bool drawChunk(Buffer& buffer) REQUIRES(mu_) {
        const auto bytes = static_cast<std::int64_t>(settings_.chunkBytes);
        if (settings_.budget) {
            if (held_ == 0) {
                settings_.budget->takeFirst(bytes);
            } else if (!settings_.budget->tryTake(bytes)) {
                return false;
            }
            buffer = settings_.budget->buffer(settings_.chunkBytes);
        }
        ++held_;
        return true;
    }

    // Puts a buffer back in the budget's pool (or frees it) and gives its memory back.
    void drop(Buffer& buffer) REQUIRES(mu_) {
        if (!buffer) return;
        --held_;
        if (!settings_.budget) {
            buffer.reset();
            return;
        }
        settings_.budget->putBack(std::move(buffer), chunkBytes());
        const auto bytes = static_cast<std::int64_t>(chunkBytes());
        if (held_ == 0) {
            settings_.budget->giveBackFirst(bytes);
        } else {
            settings_.budget->giveBack(bytes);
        }
    }

    std::shared_ptr<ByteReader> reader_;  // see reader()
    const PumpSettings settings_;
    Mutex mu_;
    std::condition_variable readersWake_;
    std::condition_variable writerWake_;
    std::map<std::int64_t, Chunk> ready_ GUARDED_BY(mu_);  // read, not yet taken by the writer
    std::vector<Buffer> spare_ GUARDED_BY(mu_);
    std::int64_t next_ GUARDED_BY(mu_) = 0;   // the next chunk a reader claims
    std::int64_t taken_ GUARDED_BY(mu_) = 0;  // chunks the writer has taken
    // No chunk at or past this index is needed.
    std::optional<std::int64_t> end_ GUARDED_BY(mu_);
    bool left_ GUARDED_BY(mu_) = false;
    Clock::time_point lastActivity_ GUARDED_BY(mu_);  // a read started or delivered bytes
    std::size_t readsAhead_ GUARDED_BY(mu_);          // chunks claimed ahead of the writer
    // Buffers drawn and not dropped, wherever they are.
    std::size_t held_ GUARDED_BY(mu_) = 0;
    int reading_ GUARDED_BY(mu_) = 0;  // chunks claimed and not yet handed in
};

// One chunk at its offset, read until the buffer is full or the file ends.
Chunk readChunkAt(Pipeline& p, PositionalReader& source, Claim& claim) {
    const std::span<std::byte> buf(claim.buffer.get(), p.chunkBytes());
    const auto start = claim.index * static_cast<std::int64_t>(p.chunkBytes());
    Chunk chunk;
    while (chunk.count < buf.size()) {
        const WatchedCall call(p.watch(), p.copy(), FilespaceWatch::Call::Read);
        const ReadResult r =
            source.readAt(start + static_cast<std::int64_t>(chunk.count), buf.subspan(chunk.count));
        if (r.count > 0) p.delivered();
        chunk.count += r.count;
        if (r.error) {
            chunk.error = r.error;
            break;
        }
        if (r.eof || r.count == 0) {
            chunk.eof = true;
            break;
        }
    }
    chunk.buffer = std::move(claim.buffer);
    return chunk;
}

void readAtWorker(const std::shared_ptr<Pipeline>& p, PositionalReader& source) {
    while (std::optional<Claim> claim = p->claim()) {
        Chunk chunk = readChunkAt(*p, source, *claim);
        p->hand(claim->index, std::move(chunk));
    }
}

// One read per chunk, in order, for a reader that cannot read at offsets.
void readInOrder(const std::shared_ptr<Pipeline>& p) {
    while (std::optional<Claim> claim = p->claim()) {
        const WatchedCall call(p->watch(), p->copy(), FilespaceWatch::Call::Read);
        const ReadResult r =
            p->reader().read(std::span<std::byte>(claim->buffer.get(), p->chunkBytes()));
        if (r.count > 0) p->delivered();
        p->hand(claim->index, Chunk{std::move(claim->buffer), r.count, r.eof, r.error});
    }
}

// The reader threads of one pipeline, detached: each keeps the pipeline alive while it needs
// it. Started as more reads in flight are wanted, up to the chunks the file is expected to
// have and one read that finds its end; a reader that cannot read at offsets gets one.
class Readers {
  public:
    Readers(std::shared_ptr<Pipeline> p, std::int64_t size, std::size_t chunkBytes)
        : p_(std::move(p)), positional_(dynamic_cast<PositionalReader*>(&p_->reader())) {
        const std::int64_t expected =
            std::max<std::int64_t>(size, 0) / static_cast<std::int64_t>(chunkBytes) + 1;
        most_ = positional_ ? static_cast<std::size_t>(expected) : 1;
    }

    // Threads for `reads` reads at once; false when not even one runs.
    bool startUpTo(std::size_t reads) {
        const std::size_t wanted = std::clamp<std::size_t>(reads, 1, most_);
        for (; started_ < wanted; ++started_) {
            const bool started =
                positional_ ? runDetached([p = p_, from = positional_] { readAtWorker(p, *from); })
                            : runDetached([p = p_] { readInOrder(p); });
            if (!started) break;
        }
        return started_ > 0;
    }

  private:
    const std::shared_ptr<Pipeline> p_;
    PositionalReader* const positional_;
    std::size_t most_ = 1;
    std::size_t started_ = 0;
};

// A file's reads in flight, tuned by what its bytes written per second make of them; a
// pinned number stays.
class ReadsAhead {
  public:
    // `within` > 0: no more reads queued than the file's bytes per second deliver in that
    // time, once measured, so that none waits long behind the file's own.
    // `clock` (may be null): the run's watch, whose clock leaves out the time paused.
    // With a watch, a tuned file reads one chunk at a time until two have come while none
    // of its calls had gone quiet, and only then as many at once as its tuner finds: a file
    // that hangs past its first chunk holds one request of the filespace, not a window.
    ReadsAhead(std::size_t pinned, std::chrono::milliseconds within, std::size_t chunkBytes,
               const FilespaceWatch* clock, FilespaceWatch::CopyId copy)
        : pinned_(pinned),
          within_(within),
          chunkBytes_(chunkBytes),
          clock_(clock),
          copy_(copy),
          answered_(clock ? 1 : kMostReadsAhead) {
        static_assert(kMostReadsAhead > 1);
        if (pinned_ == 0)
            tuner_.emplace(TunerLimits{int(kReadsAhead), 1, int(kMostReadsAhead), kReadWindow,
                                       kLongestReadWindow});
    }

    std::size_t reads() const {
        if (!tuner_) return pinned_;
        return std::min({std::size_t(tuner_->limit()), deliveredWithin_, answered_});
    }

    // After each chunk written, with the file's bytes so far; true when reads() changed.
    bool written(std::int64_t bytes) {
        if (!tuner_) return false;
        const std::size_t was = reads();
        const auto at = now() - began_;
        tuner_->observe(at, {bytes, ++chunks_, 0});
        if (answered_ == 1) {
            // One read at a time says nothing of what several deliver: the file's bytes per
            // second count from the moment it reads several.
            if (!clock_->stuck(copy_, Clock::now()) && ++inTime_ == 2) {
                answered_ = kMostReadsAhead;
                rateFrom_ = at;
                rateBytes_ = bytes;
            }
            return reads() != was;
        }
        const auto since = at - rateFrom_;
        if (within_.count() > 0 && since > std::chrono::milliseconds(0)) {
            const double perSecond =
                double(bytes - rateBytes_) / std::chrono::duration<double>(since).count();
            const double chunks =
                perSecond * std::chrono::duration<double>(within_).count() / double(chunkBytes_);
            deliveredWithin_ = std::max<std::size_t>(
                1, static_cast<std::size_t>(std::min(chunks, double(kMostReadsAhead))));
        }
        return reads() != was;
    }

  private:
    // A window lasts until each read in flight has delivered about once, and at least long
    // enough for several of a network's round trips.
    static constexpr std::chrono::milliseconds kReadWindow{100};
    static constexpr std::chrono::milliseconds kLongestReadWindow{1000};

    Clock::time_point now() const { return clock_ ? clock_->runTime(Clock::now()) : Clock::now(); }

    const std::size_t pinned_;
    const std::chrono::milliseconds within_;
    const std::size_t chunkBytes_;
    const FilespaceWatch* const clock_;
    const FilespaceWatch::CopyId copy_;
    std::size_t answered_;  // reads its calls have earned by answering in time
    int inTime_ = 0;        // chunks come in time while it read one at a time
    // Where its bytes per second are counted from.
    Clock::duration rateFrom_{};
    std::int64_t rateBytes_ = 0;
    std::size_t deliveredWithin_ = kMostReadsAhead;
    std::optional<TransferTuner> tuner_;
    const Clock::time_point began_ = now();
    std::int64_t chunks_ = 0;
};

Error streamChunks(const std::stop_token& cancel, ByteWriter& writer,
                   std::shared_ptr<ByteReader> reader, std::int64_t size, const ChunkFn& onChunk,
                   const PumpSettings& settings) {
    const auto within = settings.watch ? settings.watch->bound() / 4 : std::chrono::milliseconds(0);
    ReadsAhead readsAhead(settings.readsAhead, within, settings.chunkBytes, settings.watch.get(),
                          settings.copy);
    auto p = std::make_shared<Pipeline>(std::move(reader), settings, readsAhead.reads());
    Readers readers(p, size, settings.chunkBytes);
    // No thread to spare: the bytes flow on this one, unbounded, rather than not at all.
    if (!readers.startUpTo(readsAhead.reads()))
        return copyChunksHere(cancel, writer, p->reader(), size, onChunk, settings);

    Error result;
    std::int64_t done = 0;
    Chunk chunk;
    for (std::int64_t index = 0;; ++index) {
        p->recycle(chunk.buffer);
        // Once every expected byte is written, a stop no longer aborts the file.
        const bool stopMatters = size <= 0 || done < size;
        if (stopMatters && cancel.stop_requested()) {
            result = ErrCancelled;
            break;
        }
        const Wait wait = p->await(index, cancel, stopMatters, chunk);
        if (wait == Wait::Stopped) {
            result = ErrCancelled;
            break;
        }
        if (wait == Wait::Stalled) {
            result = ErrStalled;
            break;
        }
        if (chunk.count > 0) {
            const auto n = static_cast<std::int64_t>(chunk.count);
            if (settings.holdToSize && n > size - done) {
                result = ErrSourceChanged;  // it grew
                break;
            }
            if (Error err =
                    writer.write(std::span<const std::byte>(chunk.buffer.get(), chunk.count))) {
                result = err;
                break;
            }
            if (onChunk) onChunk(n);
            done += n;
            if (readsAhead.written(done)) {
                p->setReadsAhead(readsAhead.reads());
                readers.startUpTo(readsAhead.reads());  // fewer threads only read less
            }
        }
        if (chunk.eof) {
            if (settings.holdToSize && done != size) result = ErrSourceChanged;  // it shrank
            break;
        }
        if (chunk.error) {
            result = chunk.error;
            break;
        }
    }
    p->recycle(chunk.buffer);
    // Dropped here, on the copy's thread: the caller still holds its own share.
    p->leave(cancel).reset();
    return result;
}

}  // namespace

Error pumpChunks(const std::stop_token& cancel, ByteWriter& writer,
                 std::shared_ptr<ByteReader> reader, std::int64_t size, const ChunkFn& onChunk,
                 const PumpSettings& settings) {
    PumpSettings s = settings;
    s.chunkBytes = std::max<std::size_t>(s.chunkBytes, 1);
    // A paused run's copy holds before its next chunk (its readers before their next read).
    const ChunkFn held = [&onChunk, watch = s.watch.get()](std::int64_t bytes) {
        if (onChunk) onChunk(bytes);
        if (watch) watch->waitWhilePaused();
    };
    const ChunkFn& chunkDone = s.watch ? held : onChunk;
#ifdef __linux__
    const auto* from = dynamic_cast<const NativeFile*>(reader.get());
    const auto* to = dynamic_cast<const NativeFile*>(&writer);
    if (s.kernelCopy && from && to && kernelCanCopy(*from, *to)) {
        if (std::optional<Error> outcome =
                kernelCopy(cancel, *from, *to, size, chunkDone, s.chunkBytes, s.holdToSize))
            return *outcome;
    }
#endif
    return streamChunks(cancel, writer, std::move(reader), size, chunkDone, s);
}

}  // namespace pixhaul::worker
