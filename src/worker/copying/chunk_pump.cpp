#include "worker/copying/chunk_pump.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "worker/base/stall_bound.h"
#include "worker/copying/kernel_copy.h"
#include "worker/filespace/file_ends.h"

namespace pixhaul::worker {

const Error ErrStalled = Error::message("LucidLink stopped responding while this file was read");
const Error ErrSourceChanged =
    Error::message("it changed while it was being copied; run again to copy the new version");

namespace {

using Clock = std::chrono::steady_clock;
using Buffer = std::unique_ptr<std::byte[]>;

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
// abandoned read can still hand in its chunk (which nobody takes) when it returns.
class Pipeline {
  public:
    Pipeline(std::shared_ptr<ByteReader> reader, const PumpSettings& settings)
        : reader_(std::move(reader)), settings_(settings), lastActivity_(Clock::now()) {}

    ByteReader& reader() const { return *reader_; }
    std::size_t chunkBytes() const { return settings_.chunkBytes; }

    // ---- reader threads ----

    // The next chunk to read and a buffer for it, once the writer is close enough behind;
    // nullopt when there is nothing more to read.
    std::optional<Claim> claim() {
        std::unique_lock lock(mu_);
        readersWake_.wait(lock, [&] {
            return finished() || next_ < taken_ + std::int64_t(settings_.readsAhead);
        });
        if (finished()) return std::nullopt;
        Claim c{next_++, nullptr};
        lastActivity_ = Clock::now();
        if (!spare_.empty()) {
            c.buffer = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        if (!c.buffer) c.buffer = std::make_unique_for_overwrite<std::byte[]>(settings_.chunkBytes);
        return c;
    }

    // Bytes arrived: the source is answering.
    void delivered() {
        std::lock_guard lock(mu_);
        lastActivity_ = Clock::now();
    }

    void hand(std::int64_t index, Chunk chunk) {
        std::lock_guard lock(mu_);
        if (left_) return;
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
        std::unique_lock lock(mu_);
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
            writerWake_.wait_until(lock, wakeAt);
        }
    }

    void recycle(Buffer buffer) {
        std::lock_guard lock(mu_);
        if (buffer && !left_) spare_.push_back(std::move(buffer));
    }

    // The writer is done: readers take no more chunks and chunks still to come are dropped.
    void leave() {
        std::lock_guard lock(mu_);
        left_ = true;
        ready_.clear();
        spare_.clear();
        readersWake_.notify_all();
    }

  private:
    // Caller holds mu_.
    bool finished() const { return left_ || (end_ && next_ >= *end_); }

    const std::shared_ptr<ByteReader> reader_;
    const PumpSettings settings_;
    std::mutex mu_;
    std::condition_variable readersWake_;
    std::condition_variable writerWake_;
    // guarded by mu_
    std::map<std::int64_t, Chunk> ready_;  // read, not yet taken by the writer
    std::vector<Buffer> spare_;
    std::int64_t next_ = 0;            // the next chunk a reader claims
    std::int64_t taken_ = 0;           // chunks the writer has taken
    std::optional<std::int64_t> end_;  // no chunk at or past this index is needed
    bool left_ = false;
    Clock::time_point lastActivity_;  // a read started or delivered bytes
};

// One chunk at its offset, read until the buffer is full or the file ends.
Chunk readChunkAt(Pipeline& p, PositionalReader& source, Claim& claim) {
    const std::span<std::byte> buf(claim.buffer.get(), p.chunkBytes());
    const auto start = claim.index * static_cast<std::int64_t>(p.chunkBytes());
    Chunk chunk;
    while (chunk.count < buf.size()) {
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
        const ReadResult r =
            p->reader().read(std::span<std::byte>(claim->buffer.get(), p->chunkBytes()));
        if (r.count > 0) p->delivered();
        p->hand(claim->index, Chunk{std::move(claim->buffer), r.count, r.eof, r.error});
    }
}

// Starts the reader threads, detached: each keeps the pipeline alive while it needs it.
// False when not even one could start.
bool startReaders(const std::shared_ptr<Pipeline>& p, std::int64_t size,
                  const PumpSettings& settings, std::string* why) {
    auto* positional = dynamic_cast<PositionalReader*>(&p->reader());
    // Enough threads for the chunks the file is expected to have, and one read that finds
    // its end.
    const std::int64_t expected =
        std::max<std::int64_t>(size, 0) / static_cast<std::int64_t>(settings.chunkBytes) + 1;
    const std::size_t wanted = positional ? static_cast<std::size_t>(std::clamp<std::int64_t>(
                                                expected, 1, std::int64_t(settings.readsAhead)))
                                          : 1;
    std::size_t started = 0;
    for (; started < wanted; ++started) {
        try {
            if (positional)
                std::thread([p, positional] { readAtWorker(p, *positional); }).detach();
            else
                std::thread([p] { readInOrder(p); }).detach();
        } catch (const std::system_error& e) {
            *why = e.what();
            break;
        }
    }
    return started > 0;
}

Error streamChunks(const std::stop_token& cancel, ByteWriter& writer,
                   std::shared_ptr<ByteReader> reader, std::int64_t size, const ChunkFn& onChunk,
                   const PumpSettings& settings) {
    auto p = std::make_shared<Pipeline>(std::move(reader), settings);
    std::string why;
    if (!startReaders(p, size, settings, &why))
        return Error::message("could not start reading the file: " + why);

    Error result;
    std::int64_t done = 0;
    for (std::int64_t index = 0;; ++index) {
        // Once every expected byte is written, a stop no longer aborts the file.
        const bool stopMatters = size <= 0 || done < size;
        if (stopMatters && cancel.stop_requested()) {
            result = ErrCancelled;
            break;
        }
        Chunk chunk;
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
        }
        p->recycle(std::move(chunk.buffer));
        if (chunk.eof) {
            if (settings.holdToSize && done != size) result = ErrSourceChanged;  // it shrank
            break;
        }
        if (chunk.error) {
            result = chunk.error;
            break;
        }
    }
    p->leave();
    return result;
}

}  // namespace

Error pumpChunks(const std::stop_token& cancel, ByteWriter& writer,
                 std::shared_ptr<ByteReader> reader, std::int64_t size, const ChunkFn& onChunk,
                 const PumpSettings& settings) {
    PumpSettings s = settings;
    s.chunkBytes = std::max<std::size_t>(s.chunkBytes, 1);
    s.readsAhead = std::max<std::size_t>(s.readsAhead, 1);
#ifdef __linux__
    const auto* from = dynamic_cast<const NativeFile*>(reader.get());
    const auto* to = dynamic_cast<const NativeFile*>(&writer);
    if (s.kernelCopy && from && to && kernelCanCopy(*from, *to)) {
        if (std::optional<Error> outcome =
                kernelCopy(cancel, *from, *to, size, onChunk, s.chunkBytes, s.holdToSize))
            return *outcome;
    }
#endif
    return streamChunks(cancel, writer, std::move(reader), size, onChunk, s);
}

}  // namespace pixhaul::worker
