#pragma once
// The hang and slow-read rules of the stalling filesystem's server, and the callers they
// hold back. Filesystem operations call pass() or takeChunk() on libfuse's worker threads;
// the control thread sets and lifts rules. Every change in how many callers are blocked on a
// (path, op) goes to the `published` sink, called under the gates' lock in the order of the
// changes. All members are thread-safe.
//
// A blocked caller remembers the id of the rule that stopped it and goes on once that rule
// is gone, so a release wakes exactly the callers it should even if the rule is set again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "support/stallfs_protocol.h"

namespace pixhaul::testing::stallproto {

class Gates {
  public:
    using Sink = std::function<void(const std::string& path, Op op, std::size_t blocked)>;

    explicit Gates(Sink published) : published_(std::move(published)) {}

    void hang(const std::string& path, Op op) {
        std::lock_guard lock(mu_);
        hangs_.try_emplace({path, op}, Hang{nextId_++, 0});
    }

    // Once a read of `path` has reached the file's end, its stats and flushes hang.
    void hangAfterEnd(const std::string& path) {
        std::lock_guard lock(mu_);
        endArmed_.insert(path);
    }

    // A read of `path` returned the file's last byte, or found its end.
    void reachedEnd(const std::string& path) {
        std::lock_guard lock(mu_);
        if (open_ || endArmed_.erase(path) == 0) return;
        for (Op op : {Op::Stat, Op::Flush}) hangs_.try_emplace({path, op}, Hang{nextId_++, 0});
    }

    // Reads of `path` at or past `offset` hang.
    void hangPast(const std::string& path, std::uint64_t offset) {
        std::lock_guard lock(mu_);
        pasts_[path] = Past{nextId_++, offset, 0};
    }

    // Blocks a read of `path` at `offset` while a hang past an offset before it holds.
    void passPast(const std::string& path, std::int64_t offset) {
        std::unique_lock lock(mu_);
        auto it = pasts_.find(path);
        if (open_ || it == pasts_.end() || offset < 0 ||
            static_cast<std::uint64_t>(offset) < it->second.offset)
            return;
        const std::uint64_t id = it->second.id;
        ++it->second.waiting;
        changed(path, Op::Read);
        wakes_.wait(lock, [&] {
            auto p = pasts_.find(path);
            return open_ || p == pasts_.end() || p->second.id != id;
        });
    }

    void slowRead(const std::string& path, std::size_t chunkBytes) {
        std::lock_guard lock(mu_);
        auto [it, added] = slows_.try_emplace(path, Slow{nextId_, 0, 0, 0});
        if (added) ++nextId_;
        it->second.chunk = chunkBytes == 0 ? 1 : chunkBytes;
    }

    void allowChunks(const std::string& path, std::size_t count) {
        std::lock_guard lock(mu_);
        auto it = slows_.find(path);
        if (it == slows_.end()) return;
        it->second.credits += count;
        changed(path, Op::Read);
    }

    void release(const std::string& path, Op op) {
        std::lock_guard lock(mu_);
        hangs_.erase({path, op});
        if (op == Op::Stat || op == Op::Flush) endArmed_.erase(path);
        if (op == Op::Read) slows_.erase(path);
        if (op == Op::Read) pasts_.erase(path);
        changed(path, op);
    }

    void releaseAll() {
        std::lock_guard lock(mu_);
        clearRules();
    }

    // From now on every caller passes straight through: the filesystem is going away.
    void openAll() {
        std::lock_guard lock(mu_);
        open_ = true;
        clearRules();
    }

    // Blocks while a hang on (path, op) holds.
    void pass(const std::string& path, Op op) {
        std::unique_lock lock(mu_);
        auto it = hangs_.find({path, op});
        if (open_ || it == hangs_.end()) return;
        const std::uint64_t id = it->second.id;
        ++it->second.waiting;
        changed(path, op);
        wakes_.wait(lock, [&] { return open_ || !holds(path, op, id); });
    }

    // How many of `wanted` bytes a read may return now; waits for a chunk when reads of
    // `path` are slowed.
    std::size_t takeChunk(const std::string& path, std::size_t wanted) {
        pass(path, Op::Read);
        std::unique_lock lock(mu_);
        auto it = slows_.find(path);
        if (open_ || it == slows_.end()) return wanted;
        const std::uint64_t id = it->second.id;
        ++it->second.waiting;
        changed(path, Op::Read);
        wakes_.wait(lock, [&] {
            auto s = slows_.find(path);
            return open_ || s == slows_.end() || s->second.id != id || s->second.credits > 0;
        });
        it = slows_.find(path);
        if (open_ || it == slows_.end() || it->second.id != id) return wanted;
        --it->second.waiting;
        --it->second.credits;
        changed(path, Op::Read);
        return std::min(wanted, it->second.chunk);
    }

  private:
    struct Hang {
        std::uint64_t id;
        std::size_t waiting;
    };
    struct Past {
        std::uint64_t id;
        std::uint64_t offset;
        std::size_t waiting;  // callers blocked, never decreased (the rule goes as a whole)
    };
    struct Slow {
        std::uint64_t id;
        std::size_t chunk;
        std::size_t credits;
        std::size_t waiting;
    };
    using Key = std::pair<std::string, Op>;

    bool holds(const std::string& path, Op op, std::uint64_t id) const {
        auto it = hangs_.find({path, op});
        return it != hangs_.end() && it->second.id == id;
    }

    std::size_t blocked(const std::string& path, Op op) const {
        std::size_t n = 0;
        if (auto h = hangs_.find({path, op}); h != hangs_.end()) n += h->second.waiting;
        if (op != Op::Read) return n;
        if (auto p = pasts_.find(path); p != pasts_.end()) n += p->second.waiting;
        if (auto s = slows_.find(path);
            s != slows_.end() && s->second.waiting > s->second.credits) {
            n += s->second.waiting - s->second.credits;
        }
        return n;
    }

    // Caller holds mu_. Wakes the waiters and publishes the count if it moved.
    void changed(const std::string& path, Op op) {
        wakes_.notify_all();
        const std::size_t now = open_ ? 0 : blocked(path, op);
        auto [it, added] = publishedCounts_.try_emplace({path, op}, 0);
        if (it->second == now) return;
        it->second = now;
        published_(path, op, now);
    }

    // Caller holds mu_.
    void clearRules() {
        hangs_.clear();
        slows_.clear();
        pasts_.clear();
        endArmed_.clear();
        wakes_.notify_all();
        for (auto& [key, count] : publishedCounts_) {
            if (count == 0) continue;
            count = 0;
            published_(key.first, key.second, 0);
        }
    }

    const Sink published_;
    std::mutex mu_;
    std::condition_variable wakes_;
    // guarded by mu_
    std::map<Key, Hang> hangs_;
    std::map<std::string, Slow> slows_;
    std::map<std::string, Past> pasts_;
    std::set<std::string> endArmed_;  // stats and flushes hang once a read reaches the end
    std::map<Key, std::size_t> publishedCounts_;
    std::uint64_t nextId_ = 1;
    bool open_ = false;
};

}  // namespace pixhaul::testing::stallproto
