#include "worker/planning/read_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "worker/base/mutex.h"
#include "worker/base/stall_bound.h"

namespace pixhaul::worker {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

struct ReadPool::Shared {
    struct Running {
        Clock::time_point lastSign;
    };

    Mutex mu;
    std::condition_variable work;   // a read to take, or closing
    std::condition_variable ended;  // a read ended
    std::deque<std::pair<std::uint64_t, Read>> queue GUARDED_BY(mu);
    std::unordered_map<std::uint64_t, Running> running GUARDED_BY(mu);
    // Reads given up alone, their threads still blocked in them.
    std::unordered_set<std::uint64_t> abandoned GUARDED_BY(mu);
    std::vector<std::uint64_t> endedIds GUARDED_BY(mu);
    std::vector<std::shared_ptr<const void>> spent GUARDED_BY(mu);  // to be let go of here
    WalkTotals totals GUARDED_BY(mu);
    int limit GUARDED_BY(mu) = 1;
    bool closing GUARDED_BY(mu) = false;

    void alive(std::uint64_t id) {
        const Clock::time_point now = Clock::now();
        MutexLock lock(mu);
        ++totals.answers;
        const auto it = running.find(id);
        if (it != running.end()) it->second.lastSign = now;
    }

    void serve() {
        MutexLock lock(mu);
        for (;;) {
            while (!closing && spent.empty() &&
                   (queue.empty() || static_cast<int>(running.size()) >= limit))
                lock.wait(work);
            if (!spent.empty()) {
                std::vector<std::shared_ptr<const void>> gone;
                gone.swap(spent);
                lock.unlock();
                gone.clear();
                lock.lock();
                continue;
            }
            if (closing) return;
            auto [id, read] = std::move(queue.front());
            queue.pop_front();
            running[id] = {Clock::now()};
            lock.unlock();
            read([this, id = id] { alive(id); });
            read = nullptr;  // what the read holds goes before its end is told
            lock.lock();
            // A read given up alone ends unheard; its thread serves on.
            if (abandoned.erase(id) > 0) continue;
            running.erase(id);
            ++totals.answers;
            endedIds.push_back(id);
            ended.notify_one();
        }
    }
};

ReadPool::ReadPool(std::stop_token cancel, std::chrono::milliseconds bound, int limit)
    : cancel_(std::move(cancel)), bound_(bound), shared_(std::make_shared<Shared>()) {
    shared_->limit = std::max(limit, 1);
}

ReadPool::~ReadPool() {
    if (givenUp_) return;
    {
        MutexLock lock(shared_->mu);
        shared_->closing = true;
        // A read still under way may be blocked in the filespace: let it go with its thread.
        if (!shared_->running.empty() || !shared_->abandoned.empty()) {
            shared_->queue.clear();
            givenUp_ = true;
        }
    }
    if (givenUp_) {
        shared_->work.notify_all();
        for (Thread& t : threads_) t.detach();
        return;
    }
    shared_->work.notify_all();
    for (Thread& t : threads_) t.join();
}

void ReadPool::submit(std::uint64_t id, Read read) {
    {
        MutexLock lock(shared_->mu);
        shared_->queue.emplace_back(id, std::move(read));
    }
    ++outstanding_;
    shared_->work.notify_one();
    staff();
}

void ReadPool::setLimit(int limit) {
    {
        MutexLock lock(shared_->mu);
        shared_->limit = std::max(limit, 1);
    }
    shared_->work.notify_all();
    staff();
}

void ReadPool::letGo(std::shared_ptr<const void> held) {
    if (!held || threads_.empty() || givenUp_) return;  // goes here and now
    // No thread is woken for it: the next to take a read, or to end, lets it go.
    MutexLock lock(shared_->mu);
    shared_->spent.push_back(std::move(held));
}

WalkTotals ReadPool::totals() const {
    MutexLock lock(shared_->mu);
    return shared_->totals;
}

void ReadPool::staff() {
    if (noMoreThreads_) return;
    std::size_t wanted = 0;
    {
        MutexLock lock(shared_->mu);
        // Threads blocked in reads given up take no part: others read beside them.
        wanted = std::min(static_cast<std::size_t>(shared_->limit),
                          shared_->queue.size() + shared_->running.size()) +
                 shared_->abandoned.size();
    }
    while (threads_.size() < wanted) {
        Thread t;
        if (!t.start([shared = shared_] { shared->serve(); })) {
            noMoreThreads_ = true;
            return;
        }
        threads_.push_back(std::move(t));
    }
}

Error ReadPool::wait(std::vector<std::uint64_t>& ended, std::vector<std::uint64_t>& hung) {
    ended.clear();
    hung.clear();
    Shared& s = *shared_;
    MutexLock lock(s.mu);
    for (;;) {
        if (cancel_.stop_requested()) break;
        if (!s.endedIds.empty()) {
            ended.swap(s.endedIds);
            outstanding_ -= ended.size();
            return {};
        }
        if (threads_.empty() && !s.queue.empty()) {
            // No thread to read on: the caller reads, unbounded.
            auto [id, read] = std::move(s.queue.front());
            s.queue.pop_front();
            lock.unlock();
            read([] {});
            lock.lock();
            s.endedIds.push_back(id);
            continue;
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point wakeAt = now + kStopPoll;
        if (bound_.count() > 0) {
            for (auto it = s.running.begin(); it != s.running.end();) {
                const Clock::time_point stallAt = it->second.lastSign + bound_;
                if (now < stallAt) {
                    wakeAt = std::min(wakeAt, stallAt);
                    ++it;
                    continue;
                }
                hung.push_back(it->first);
                s.abandoned.insert(it->first);
                it = s.running.erase(it);
            }
        }
        if (!hung.empty()) {
            outstanding_ -= hung.size();
            lock.unlock();
            s.work.notify_all();
            staff();  // a thread in place of each blocked one
            return {};
        }
        lock.waitUntil(s.ended, wakeAt);
    }
    lock.unlock();
    giveUp();
    return ErrCancelled;
}

// The threads still in a read are blocked in the filespace: each ends once its read
// returns, and is left to it.
void ReadPool::giveUp() {
    {
        MutexLock lock(shared_->mu);
        shared_->closing = true;
        shared_->queue.clear();
    }
    shared_->work.notify_all();
    for (Thread& t : threads_) t.detach();
    givenUp_ = true;
}

}  // namespace pixhaul::worker
