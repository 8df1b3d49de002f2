#pragma once
// The scheduler's rules of a run's copy phase: which file a copying thread takes next (plan
// order, then the files that stalled, each tried once more once every first try has
// ended) and whether
// one more copy may start beside those in flight. A copy stuck in one call holds no slot,
// so one stuck folder never holds back the others; the stuck ones are at most as many as
// the files wanted in flight, and the calls they and the copies given up still hold count,
// so a filespace stuck everywhere is not flooded.
//
// A pure unit: no threads, no files. Thread-safety: none; the copy phase guards it.

#include <cstdint>
#include <deque>
#include <optional>

namespace pixhaul::worker {

struct Take {
    std::int64_t index = 0;  // in the plan
    bool secondTry = false;
};

class CopyQueue {
  public:
    explicit CopyQueue(std::int64_t files) : files_(files) {}

    // The next file to copy; nothing while none is left to take now.
    std::optional<Take> next();
    // File `index` stalled on its first try: it is tried again after the others.
    void again(std::int64_t index) { again_.push_back(index); }
    // A try that went back unfinished (the filespace went away): taken again before any
    // other, as the try it was.
    void putBack(const Take& take);
    // A first try ended, whatever its end.
    void firstTryEnded() { ++firstEnded_; }
    // Files left to take now.
    std::int64_t waiting() const;

  private:
    const std::int64_t files_;
    std::int64_t next_ = 0;
    std::int64_t firstEnded_ = 0;
    std::deque<std::int64_t> again_;
    std::deque<Take> back_;
};

// How many more copies may start with `running` in flight, `stuck` of them stuck in one
// call, `held` calls on the filespace left unanswered that long (by stuck copies and by
// copies given up), and `limit` wanted. Up to `limit` such calls go around; each one beyond
// takes the place of a working copy, down to one: what hung copies hold is never added to
// without end, so a filespace serving few calls at once keeps room for the healthy files.
int roomFor(int running, int stuck, int held, int limit);
inline bool roomForAnother(int running, int stuck, int held, int limit) {
    return roomFor(running, stuck, held, limit) > 0;
}

}  // namespace pixhaul::worker
