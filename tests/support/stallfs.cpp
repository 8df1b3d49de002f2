/*
 * Runs a FUSE filesystem server as a process of its own and drives it with text lines over a
 * socket pair. Mounting creates the folder, spawns the server and waits for "ready"; then one
 * thread turns the server's lines into counts guarded by mu_, and callers wait for them on
 * changed_. A command goes out on the caller's thread, which waits for the matching "ok".
 * Unmounting, disconnecting and a mount that fails from the spawn on all end in forgetServer(),
 * which joins the reading thread before it closes the socket.
 */
#include "support/stallfs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "support/stallfs_protocol.h"

// POSIX leaves this declaration to the program; both spawns below pass this process's environment
// on.
extern char** environ;

namespace pixhaul::testing {

namespace fs = std::filesystem;
namespace proto = stallproto;
using Op = StallFs::Op;
using Clock = std::chrono::steady_clock;

namespace {

// How long the server may take to mount, to answer a command, and to finish after "quit"
// (it gives callers still holding files up to five seconds). Only a broken server gets near.
constexpr auto kMountLimit = std::chrono::seconds(30);
constexpr auto kCommandLimit = std::chrono::seconds(30);
constexpr auto kQuitLimit = std::chrono::seconds(20);

// "/a/b/", "a/b", "./a/b" all name the same entry; the root is "".
std::string normalize(std::string p) {
    while (p.starts_with("./")) p.erase(0, 2);
    // "./." has become "." by now, which is the root too.
    if (p == ".") p.clear();
    while (!p.empty() && p.front() == '/') p.erase(0, 1);
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

proto::Delay wire(StallFs::Delay kind) {
    switch (kind) {
        case StallFs::Delay::Read:
            return proto::Delay::Read;
        case StallFs::Delay::Open:
            return proto::Delay::Open;
        case StallFs::Delay::Metadata:
            return proto::Delay::Metadata;
    }
    // Reached only by a value outside the enumeration.
    return proto::Delay::Read;
}

proto::Op wire(Op op) {
    switch (op) {
        case Op::Stat:
            return proto::Op::Stat;
        case Op::List:
            return proto::Op::List;
        case Op::Read:
            return proto::Op::Read;
        case Op::Flush:
            return proto::Op::Flush;
    }
    return proto::Op::Stat;
}

// How /proc/self/mountinfo spells a path: space, tab, newline and backslash as octal escapes.
std::string mountinfoSpelling(const std::string& p) {
    std::string out;
    for (char c : p) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char esc[5];
            // A backslash, three digits and the terminating zero fill esc exactly: a space, 32,
            // becomes \040.
            std::snprintf(esc, sizeof esc, "\\%03o", static_cast<unsigned char>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    return out;
}

// From the mount table rather than by stat, which a dead server would answer with an error
// and a hung root not at all.
bool isMountPoint(const fs::path& p) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string wanted = mountinfoSpelling(p.string());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, point;
        // The mount point is the fifth field. Extraction splits at white space, which works
        // because the table escapes it within paths, and so the wanted path is escaped the same
        // way.
        fields >> id >> parent >> dev >> root >> point;
        if (point == wanted) return true;
    }
    return false;
}

void runQuietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must not change until the spawn is
    // done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// True also when the other end has closed, since poll reports a hangup as an event; the read that
// follows then finds the end of the stream. An interrupted wait starts again with the full limit.
bool waitReadable(int fd, Clock::duration limit) {
    pollfd pfd{fd, POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    int n;
    while ((n = ::poll(&pfd, 1, static_cast<int>(ms))) < 0 && errno == EINTR) {
    }
    return n > 0;
}

}  // namespace

// One source folder and, while mounted, its server process. pid_ is not covered by mu_, so mount,
// unmount and disconnect must not run beside other calls.
class StallFs::Impl {
  public:
    Impl(fs::path source, Latency latency) : source_(std::move(source)), latency_(latency) {}
    ~Impl() {
        unmount();
        // After disconnect() without a new mount, unmount() returns at once and the kept folder is
        // still there to remove.
        if (keepFolder_) ::rmdir(mountPoint_.c_str());
    }

    bool mount(std::string* why);
    void unmount();
    // The server dies at once, as a filespace client that crashes or loses its connection:
    // every call in flight and every later one fails, and the mount goes.
    void disconnect() {
        if (!mounted()) return;
        // Set before forgetServer(), which would otherwise remove the folder.
        keepFolder_ = true;
        ::kill(pid_, SIGKILL);
        // The killed server's end of the socket closes, so the reading thread ends and can be
        // joined.
        forgetServer();
    }
    bool mounted() const { return pid_ > 0; }
    const fs::path& mountPoint() const { return mountPoint_; }

    void command(const std::string& line);
    bool waitUntilBlocked(const std::string& path, Op op, Clock::time_point deadline);
    std::size_t blocked(const std::string& path, Op op);
    DelayCounts delayCounts(Delay kind);
    bool waitUntilDelayed(Delay kind, std::size_t callers, Clock::time_point deadline);

  private:
    bool createMountPoint(std::string* why);
    bool spawnServer(int serverEnd, std::string* why);
    void readEvents();
    void forgetServer();

    const fs::path source_;
    const Latency latency_;
    fs::path mountPoint_;
    bool keepFolder_ = false;  // unmounted by disconnect: the next mount takes the same folder
    // 0 means no server; mounted() rests on this alone.
    pid_t pid_ = 0;
    int socket_ = -1;
    // Made anew for each mount. mount() reads the first line from it, then it belongs to the
    // events_ thread until that is joined.
    std::optional<proto::LineReader> reader_;
    std::thread events_;

    std::mutex commandMu_;  // one command in flight at a time; taken before mu_
    std::mutex mu_;
    std::condition_variable changed_;
    // guarded by mu_
    std::map<std::pair<std::string, proto::Op>, std::size_t> blocked_;
    std::map<proto::Delay, DelayCounts> delayed_;
    // Never reset, not even by a new mount; command() looks only at the increase.
    std::uint64_t oks_ = 0;
    bool serverGone_ = false;
};

bool StallFs::Impl::createMountPoint(std::string* why) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "pixhaul-stallfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        *why = "cannot create a mount folder: " + std::string(std::strerror(errno));
        return false;
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    mountPoint_ = pattern;
    return true;
}

bool StallFs::Impl::spawnServer(int serverEnd, std::string* why) {
    // argv points into these strings, so they stay named locals until the spawn returns. The
    // arguments carry no labels: their order is the contract with the server.
    std::string program = PIXHAUL_STALLFS_SERVER;
    std::string source = fs::absolute(source_).string();
    std::string target = mountPoint_.string();
    std::string parent = std::to_string(::getpid());
    std::string read = std::to_string(latency_.read.count());
    std::string open = std::to_string(latency_.open.count());
    std::string metadata = std::to_string(latency_.metadata.count());
    std::string cache = std::to_string(latency_.kernelCache.count());
    std::string most = std::to_string(latency_.mostAtOnce);
    std::string spread = std::to_string(latency_.spread.count());
    char* argv[] = {program.data(), source.data(), target.data(),   parent.data(),
                    read.data(),    open.data(),   metadata.data(), cache.data(),
                    most.data(),    spread.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server finds its end of the socket at descriptor 3. This side's end is close-on-exec, so
    // the server gets no copy of it and can notice when this process closes it.
    posix_spawn_file_actions_adddup2(&actions, serverEnd, 3);
    // posix_spawn returns the error number rather than setting errno.
    const int err = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        // A failed spawn leaves the pid unspecified, and anything above 0 would count as mounted.
        pid_ = 0;
        *why = "cannot start " + program + ": " + std::strerror(err);
        return false;
    }
    return true;
}

bool StallFs::Impl::mount(std::string* why) {
    if (mounted()) return true;
    // Tried first, so that a machine without usable FUSE gives a clear reason before any folder or
    // process exists.
    const int probe = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (probe < 0) {
        *why = "cannot open /dev/fuse: " + std::string(std::strerror(errno));
        return false;
    }
    ::close(probe);
    // Clearing the flag while taking it means that a failure further down removes the reused
    // folder as it would a new one.
    const bool again = std::exchange(keepFolder_, false);
    if (!again && !createMountPoint(why)) return false;

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *why = "cannot make a control socket: " + std::string(std::strerror(errno));
        ::rmdir(mountPoint_.c_str());
        return false;
    }
    // Above 3, so that moving it to 3 in the server really clears close-on-exec.
    const int serverEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    // This process's copy of the server's end is closed next, whether or not the spawn worked.
    // Left open, it would hide the server's death: the stream would never end, nor would
    // readEvents().
    const bool spawned = spawnServer(serverEnd, why);
    ::close(serverEnd);
    socket_ = ends[0];
    if (!spawned) {
        forgetServer();
        return false;
    }

    reader_.emplace(socket_);
    // Read here, before the events_ thread exists, so the reader has one user at a time. A timeout
    // and a closed socket both give nullopt, which also differs from "ready".
    const auto first = waitReadable(socket_, kMountLimit) ? reader_->next() : std::nullopt;
    if (first != "ready") {
        if (!first) {
            *why = "the filesystem server did not answer";
        } else {
            std::string_view rest = *first;
            // Drops the first word of the reply; the remainder is the reason shown.
            proto::nextWord(rest);
            *why = "cannot mount a FUSE filesystem on " + mountPoint_.string() + ": " +
                   std::string(rest);
        }
        forgetServer();
        return false;
    }
    {
        // Leftovers of an earlier server: with serverGone_ still true, each command and wait would
        // return at once.
        std::lock_guard lock(mu_);
        blocked_.clear();
        delayed_.clear();
        serverGone_ = false;
    }
    events_ = std::thread([this] { readEvents(); });
    return true;
}

// Mirrors the server's "blocked" counts and counts its "ok"s, until the server is gone.
void StallFs::Impl::readEvents() {
    while (const auto line = reader_->next()) {
        std::string_view rest = *line;
        const std::string_view verb = proto::nextWord(rest);
        // Taken only once a line is in, so a silent server never keeps callers from mu_.
        std::lock_guard lock(mu_);
        if (verb == "ok") {
            ++oks_;
        } else if (verb == "blocked") {
            const auto op = proto::opNamed(proto::nextWord(rest));
            // A total, not a change: it replaces the stored count. The path comes last and is
            // taken whole, so it may contain spaces.
            const std::size_t n = std::stoull(std::string(proto::nextWord(rest)));
            if (op) blocked_[{std::string(rest), *op}] = n;
        } else if (verb == "delayed") {
            const auto kind = proto::delayNamed(proto::nextWord(rest));
            DelayCounts counts;
            counts.now = std::stoull(std::string(proto::nextWord(rest)));
            counts.calls = std::stoull(std::string(proto::nextWord(rest)));
            counts.peak = std::stoull(std::string(proto::nextWord(rest)));
            if (kind) delayed_[*kind] = counts;
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mu_);
    // Every wait on changed_ tests this flag, so all waiters wake now instead of at their
    // deadlines. Delay counts stay readable until the next mount.
    serverGone_ = true;
    blocked_.clear();
    changed_.notify_all();
}

void StallFs::Impl::command(const std::string& line) {
    // A newline would split the command into two lines and upset the pairing with "ok"s, so such a
    // command is dropped.
    if (!mounted() || line.find('\n') != std::string::npos) return;
    std::lock_guard serial(commandMu_);
    std::unique_lock lock(mu_);
    // With commandMu_ held, the next "ok" is this command's: at 4 counted, it waits for 5. mu_ is
    // held from here until the wait begins, so the answer cannot be counted unnoticed.
    const std::uint64_t expected = oks_ + 1;
    if (serverGone_ || !proto::sendLine(socket_, line)) return;
    changed_.wait_until(lock, Clock::now() + kCommandLimit,
                        [&] { return serverGone_ || oks_ >= expected; });
}

std::size_t StallFs::Impl::blocked(const std::string& path, Op op) {
    std::lock_guard lock(mu_);
    const auto it = blocked_.find(std::make_pair(path, wire(op)));
    return it == blocked_.end() ? 0 : it->second;
}

bool StallFs::Impl::waitUntilBlocked(const std::string& path, Op op, Clock::time_point deadline) {
    std::unique_lock lock(mu_);
    const auto key = std::make_pair(path, wire(op));
    // The lock is still held when serverGone_ is read again. A vanished server wakes the wait but
    // gives false, as does a passed deadline.
    return changed_.wait_until(lock, deadline, [&] {
        auto it = blocked_.find(key);
        return serverGone_ || (it != blocked_.end() && it->second > 0);
    }) && !serverGone_;
}

StallFs::DelayCounts StallFs::Impl::delayCounts(Delay kind) {
    // "watch" is answered after every count the server published before it.
    command("watch");
    std::lock_guard lock(mu_);
    // A kind not reported yet gets a default entry here.
    return delayed_[wire(kind)];
}

bool StallFs::Impl::waitUntilDelayed(Delay kind, std::size_t callers, Clock::time_point deadline) {
    // Before the lock, because command() takes mu_ itself and the mutex is not recursive.
    command("watch");
    std::unique_lock lock(mu_);
    return changed_.wait_until(lock, deadline, [&] {
        return serverGone_ || delayed_[wire(kind)].now >= callers;
    }) && !serverGone_;
}

void StallFs::Impl::unmount() {
    if (!mounted()) return;
    {
        // Lets a command in flight finish before "quit" goes out. No "ok" is awaited for it; the
        // end of the stream is the answer.
        std::lock_guard serial(commandMu_);
        proto::sendLine(socket_, "quit");
    }
    {
        std::unique_lock lock(mu_);
        if (!changed_.wait_until(lock, Clock::now() + kQuitLimit, [&] { return serverGone_; })) {
            // A wedged server; killing it ends the connection and frees its callers.
            ::kill(pid_, SIGKILL);
        }
    }
    forgetServer();
}

// Reaps the server, closes the socket and removes the mount folder, unmounting it first if
// the server could not.
void StallFs::Impl::forgetServer() {
    // Without a reading thread the mount never completed and nobody has told the server to end, so
    // waitpid below could block for good. With one, the caller has already asked the server to
    // quit or killed it.
    if (pid_ > 0 && !events_.joinable()) ::kill(pid_, SIGKILL);
    // Before the socket and reader_ go, since the thread uses both.
    if (events_.joinable()) events_.join();
    if (pid_ > 0) {
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    reader_.reset();
    // Both ways detach lazily, so files still in use do not hold this up. umount2 needs
    // privileges; fusermount3 does it for an ordinary user.
    if (isMountPoint(mountPoint_) && ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
        runQuietly({"fusermount3", "-u", "-q", "-z", mountPoint_.string()});
    }
    // rmdir takes only an empty folder that is not a mount point, so a mount that would not go
    // keeps its contents.
    if (!keepFolder_) ::rmdir(mountPoint_.c_str());
}

// ---- the public face ----

StallFs::StallFs(fs::path source) : StallFs(std::move(source), Latency{}) {}

StallFs::StallFs(fs::path source, Latency latency)
    : impl_(std::make_unique<Impl>(std::move(source), latency)) {}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
StallFs::~StallFs() = default;

bool StallFs::available(std::string* why) {
    // The trial mount runs once per process, even with several threads asking; later calls reuse
    // its result, in which an empty text means available.
    static const std::string reason = [] {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "pixhaul-stallfs-src-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return "cannot create a folder: " + std::string(std::strerror(errno));
        }
        std::string failure;
        {
            // The inner scope unmounts the trial before its source folder is removed. A failure
            // without a reason gets one, or it would pass for success.
            StallFs trial(pattern);
            if (!trial.mount(&failure) && failure.empty()) failure = "mount failed";
        }
        ::rmdir(pattern.c_str());
        return failure;
    }();
    if (why) *why = reason;
    return reason.empty();
}

bool StallFs::mount(std::string* why) {
    // Impl writes its reason without testing for null.
    std::string ignored;
    return impl_->mount(why ? why : &ignored);
}

void StallFs::unmount() { impl_->unmount(); }

void StallFs::disconnect() { impl_->disconnect(); }
bool StallFs::mounted() const { return impl_->mounted(); }
const fs::path& StallFs::mountPoint() const { return impl_->mountPoint(); }

// Build paths after mounting: the mount point is empty before the first mount, and mounting again
// after unmount() makes a new folder, while after disconnect() the old one is kept.
fs::path StallFs::path(const std::string& rel) const {
    const std::string r = normalize(rel);
    return r.empty() ? mountPoint() : mountPoint() / fs::path(r);
}

void StallFs::hang(const std::string& path, Op op) {
    impl_->command(std::string("hang ") + proto::name(wire(op)) + " " + normalize(path));
}

void StallFs::hangAfterLastByte(const std::string& path) {
    impl_->command("hangend " + normalize(path));
}

void StallFs::hangReadsPast(const std::string& path, std::uint64_t offset) {
    // Numbers go ahead of the path, which runs to the end of the line.
    impl_->command("hangpast " + std::to_string(offset) + " " + normalize(path));
}

void StallFs::slowRead(const std::string& path, std::size_t chunkBytes) {
    impl_->command("slow " + std::to_string(chunkBytes) + " " + normalize(path));
}

void StallFs::allowChunks(const std::string& path, std::size_t count) {
    impl_->command("allow " + std::to_string(count) + " " + normalize(path));
}

void StallFs::release(const std::string& path, Op op) {
    impl_->command(std::string("release ") + proto::name(wire(op)) + " " + normalize(path));
}

void StallFs::release(const std::string& path) {
    // Four commands, each waiting for its own "ok", so the operations are freed one after another,
    // not at once.
    for (Op op : {Op::Stat, Op::List, Op::Read, Op::Flush}) release(path, op);
}

void StallFs::releaseAll() { impl_->command("releaseall"); }

std::size_t StallFs::blocked(const std::string& path, Op op) {
    // Normalised as in hang(), so that "/a/b" and "a/b" look up the same count.
    return impl_->blocked(normalize(path), op);
}

bool StallFs::waitUntilBlocked(const std::string& path, Op op, Clock::time_point deadline) {
    return impl_->waitUntilBlocked(normalize(path), op, deadline);
}

StallFs::DelayCounts StallFs::delayCounts(Delay kind) { return impl_->delayCounts(kind); }

bool StallFs::waitUntilDelayed(Delay kind, std::size_t callers, Clock::time_point deadline) {
    return impl_->waitUntilDelayed(kind, callers, deadline);
}

}  // namespace pixhaul::testing
