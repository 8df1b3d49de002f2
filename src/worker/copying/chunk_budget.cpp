/*
 * Counts bytes and pools buffers under one lock: a caller takes bytes before asking for a buffer
 * and puts the buffer back before the bytes, so whoever takes those bytes next can find it pooled.
 */
#include "worker/copying/chunk_budget.h"

#include <algorithm>
#include <utility>

namespace pixhaul::worker {

void ChunkBudget::takeFirst(std::int64_t bytes) {
    MutexLock lock(countLock_);
    firstsOut_ += bytes;
    add(bytes);
}

bool ChunkBudget::tryTake(std::int64_t bytes) {
    MutexLock lock(countLock_);
    // Floored at zero when more firsts are out than planned. With limit 128, room 48 and 10 firsts
    // out, 38 stay kept: taking 1 passes at 89 out and fails at 90.
    const std::int64_t kept = std::max<std::int64_t>(firstsRoom_ - firstsOut_, 0);
    if (out_ + kept + bytes > limit_) return false;
    add(bytes);
    return true;
}

void ChunkBudget::giveBack(std::int64_t bytes) {
    MutexLock lock(countLock_);
    out_ -= bytes;
}

void ChunkBudget::giveBackFirst(std::int64_t bytes) {
    MutexLock lock(countLock_);
    firstsOut_ -= bytes;
    out_ -= bytes;
}

std::int64_t ChunkBudget::out() const {
    MutexLock lock(countLock_);
    return out_;
}

std::int64_t ChunkBudget::peak() const {
    MutexLock lock(countLock_);
    return peak_;
}

ChunkBuffer ChunkBudget::buffer(std::size_t bytes) {
    {
        MutexLock lock(countLock_);
        if (auto it = pool_.find(bytes); it != pool_.end() && !it->second.empty()) {
            ChunkBuffer spare = std::move(it->second.back());
            it->second.pop_back();
            return spare;
        }
        made_ += static_cast<std::int64_t>(bytes);
    }
    // Allocated outside the lock, so other files' counting does not wait for it.
    return std::make_unique_for_overwrite<std::byte[]>(bytes);
}

void ChunkBudget::putBack(ChunkBuffer buffer, std::size_t bytes) {
    // A null kept here would later be handed out as a spare.
    if (!buffer) return;
    MutexLock lock(countLock_);
    pool_[bytes].push_back(std::move(buffer));
}

std::int64_t ChunkBudget::made() const {
    MutexLock lock(countLock_);
    return made_;
}

void ChunkBudget::add(std::int64_t bytes) {
    out_ += bytes;
    peak_ = std::max(peak_, out_);
}

}  // namespace pixhaul::worker
