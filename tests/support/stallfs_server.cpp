// The stalling filesystem's server: mirrors a folder read-only on a mount point and obeys the
// test process that started it (see stallfs_protocol.h), over the socket on descriptor 3.
//
//   pixhaul_stallfs_server <source folder> <mount point> <test process id>
//                          [<read µs> <open µs> <metadata µs> <kernel cache ms>
//                           <most at once> <spread µs>]
//
// The optional figures make it a latency mount: each file read request, file open and
// metadata call waits that long before it is served (no more than the most at once being
// served together, when that is not 0, and a further time drawn at random below the spread),
// and with a kernel cache time the kernel keeps
// entries and attributes that long and reads through its page cache (with its own
// read-ahead), as it does for a network filespace.
//
// It runs in its own process on purpose. A thread of the test blocked in this filesystem
// waits in the kernel for an answer; were the server threads part of the test process, a
// crash or a kill of the test would take them away and leave that thread, and so the whole
// process, waiting forever. Here the server notices its test dying and exits, which ends
// the connection and frees every blocked caller.
//
// Threads: main runs libfuse's multi-threaded loop; a control thread reads commands and
// watches the test process; libfuse's workers run the operations below.

#define FUSE_USE_VERSION FUSE_MAKE_VERSION(3, 12)
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "support/stallfs_delays.h"
#include "support/stallfs_gates.h"
#include "support/stallfs_protocol.h"

extern char** environ;

namespace pixhaul::testing::stallproto {
namespace {

constexpr int kControlFd = 3;
// Every hung or delayed caller holds a worker; leave plenty for the callers that must go
// through.
constexpr unsigned kMaxWorkers = 64;

struct Server {
    Server(Delays::Durations latency, std::chrono::milliseconds kernelCache, std::size_t mostAtOnce,
           std::chrono::microseconds spread)
        : kernelCache(kernelCache),
          delays(latency, mostAtOnce, spread, [this](Delay kind, const Delays::Counts& c) {
              send("delayed " + std::string(name(kind)) + " " + std::to_string(c.now) + " " +
                   std::to_string(c.calls) + " " + std::to_string(c.peak));
          }) {}

    std::string source;
    std::string mountPoint;
    pid_t testPid = 0;
    const std::chrono::milliseconds kernelCache;
    std::mutex sendMu;  // one writer on the control socket at a time
    Gates gates{[this](const std::string& path, Op op, std::size_t n) {
        send("blocked " + std::string(name(op)) + " " + std::to_string(n) + " " + path);
    }};
    Delays delays;

    bool cached() const { return kernelCache.count() > 0; }

    void send(const std::string& line) {
        std::lock_guard lock(sendMu);
        sendLine(kControlFd, line);
    }
};

Server* server = nullptr;  // set before the mount, read-only afterwards

// "/a/b" as the test names it: "a/b"; the root is "".
std::string rel(const char* path) {
    while (*path == '/') ++path;
    return path;
}

std::string sourceOf(const char* path) { return server->source + path; }

// ---- operations, on libfuse's worker threads ----

void* init(fuse_conn_info* conn, fuse_config* cfg) {
    // By default nothing is cached in the kernel: every stat, listing and read reaches the
    // gates. A latency mount caches names and attributes for its set time and reads
    // through the page cache, which it empties at every open (kernel_cache stays off), so
    // each open reads from the "network" again.
    const double cacheSeconds = std::chrono::duration<double>(server->kernelCache).count();
    cfg->entry_timeout = cacheSeconds;
    cfg->negative_timeout = cacheSeconds;
    cfg->attr_timeout = cacheSeconds;
    cfg->direct_io =
        server->cached() ? 0 : 1;  // uncached, a short read reaches the reader as it is
    cfg->kernel_cache = 0;
    cfg->auto_cache = 0;
    // The kernel's own read-ahead runs as background requests; let as many wait as there
    // are workers to serve them, so that concurrent reads of a latency mount overlap.
    if (server->cached()) {
        conn->max_background = kMaxWorkers;
        conn->congestion_threshold = kMaxWorkers * 3 / 4;
    }
    // Asked for, but some kernels still serialise lookups per folder: a hung name then
    // holds up its siblings' lookups too (see stallfs.h).
    if (conn->capable & FUSE_CAP_PARALLEL_DIROPS) conn->want |= FUSE_CAP_PARALLEL_DIROPS;
    return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info*) {
    server->gates.pass(rel(path), Op::Stat);
    server->delays.wait(Delay::Metadata);
    return ::lstat(sourceOf(path).c_str(), st) == 0 ? 0 : -errno;
}

// A link is served as it is, so the kernel follows it where it leads, as on the real mount.
int readlink(const char* path, char* buf, std::size_t size) {
    server->gates.pass(rel(path), Op::Stat);
    server->delays.wait(Delay::Metadata);
    if (size == 0) return -EINVAL;
    const ssize_t n = ::readlink(sourceOf(path).c_str(), buf, size - 1);
    if (n < 0) return -errno;
    buf[n] = '\0';
    return 0;
}

int access(const char* path, int mask) {
    server->gates.pass(rel(path), Op::Stat);
    server->delays.wait(Delay::Metadata);
    return ::access(sourceOf(path).c_str(), mask) == 0 ? 0 : -errno;
}

int statfs(const char* path, struct statvfs* st) {
    server->gates.pass(rel(path), Op::Stat);
    server->delays.wait(Delay::Metadata);
    return ::statvfs(sourceOf(path).c_str(), st) == 0 ? 0 : -errno;
}

int opendir(const char* path, fuse_file_info* fi) {
    server->gates.pass(rel(path), Op::List);
    server->delays.wait(Delay::Metadata);
    DIR* dir = ::opendir(sourceOf(path).c_str());
    if (!dir) return -errno;
    fi->fh = reinterpret_cast<std::uintptr_t>(dir);
    return 0;
}

int readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
            fuse_readdir_flags) {
    server->gates.pass(rel(path), Op::List);
    server->delays.wait(Delay::Metadata);
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    // Offset 0 throughout: libfuse keeps the whole listing and pages it out itself.
    ::rewinddir(dir);
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buf, entry->d_name, &st, 0, fuse_fill_dir_flags{}) != 0) break;
    }
    return errno == 0 ? 0 : -errno;
}

int releasedir(const char*, fuse_file_info* fi) {
    ::closedir(reinterpret_cast<DIR*>(fi->fh));
    return 0;
}

int open(const char* path, fuse_file_info* fi) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    server->delays.wait(Delay::Open);
    const int fd = ::open(sourceOf(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    fi->direct_io = server->cached() ? 0 : 1;
    return 0;
}

int read(const char* path, char* buf, std::size_t size, off_t offset, fuse_file_info* fi) {
    const std::size_t allowed = server->gates.takeChunk(rel(path), size);
    // A read past a hung offset waits in its place among the calls served at once.
    server->delays.wait(Delay::Read, [&] { server->gates.passPast(rel(path), offset); });
    const int fd = static_cast<int>(fi->fh);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::pread(fd, buf + done, allowed - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -errno;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && offset + off_t(done) >= st.st_size)
        server->gates.reachedEnd(rel(path));
    return static_cast<int>(done);
}

// A close of the file: the kernel waits for its answer before close returns.
int flush(const char* path, fuse_file_info*) {
    server->gates.pass(rel(path), Op::Flush);
    return 0;
}

int release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.init = &init;
    ops.getattr = &getattr;
    ops.access = &access;
    ops.readlink = &readlink;
    ops.statfs = &statfs;
    ops.opendir = &opendir;
    ops.readdir = &readdir;
    ops.releasedir = &releasedir;
    ops.open = &open;
    ops.read = &read;
    ops.flush = &flush;
    ops.release = &release;
    return ops;
}

// ---- mounting ----

// libfuse says why a mount failed through its log; keep the words for the test.
std::string mountLog;

void keepLog(enum fuse_log_level, const char* fmt, va_list ap) {
    char line[512];
    std::vsnprintf(line, sizeof line, fmt, ap);
    mountLog += line;
    std::fputs(line, stderr);
}

std::string oneLine(std::string s) {
    for (char& c : s) {
        if (c == '\n') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s.empty() ? "libfuse gave no reason" : s;
}

bool fusermountDetach(const std::string& mountPoint) {
    char prog[] = "fusermount3";
    char unmount[] = "-u";
    char quiet[] = "-q";
    char lazy[] = "-z";
    char* argv[] = {prog, unmount, quiet, lazy, const_cast<char*>(mountPoint.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the mount out of the namespace. The kernel ends the connection, and with it the
// loop in main, once the last caller inside lets go.
void detach() {
    if (::umount2(server->mountPoint.c_str(), MNT_DETACH) == 0) return;
    fusermountDetach(server->mountPoint);
}

// ---- control ----

// A test process that is being killed has SIGKILL pending on its threads; a thread of it
// blocked in this filesystem keeps it from ever finishing, so that is the moment to go.
bool testDying() {
    if (::getppid() != server->testPid) return true;
    const std::string tasks = "/proc/" + std::to_string(server->testPid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return true;
    bool dying = false;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
            const unsigned long long pending = std::strtoull(line.c_str() + 7, nullptr, 16);
            if (pending & (1ULL << (SIGKILL - 1))) dying = true;
        }
    }
    ::closedir(dir);
    return dying;
}

// Frees every blocked caller, unmounts, and gives callers still holding files a moment to
// finish before the connection ends under them.
[[noreturn]] void shutDown(std::chrono::milliseconds grace) {
    server->gates.openAll();
    server->delays.cutShort();
    detach();
    std::this_thread::sleep_for(grace);  // main exits first when the last caller lets go
    std::_Exit(0);
}

void obey(std::string_view line) {
    const std::string_view verb = nextWord(line);
    if (verb == "watch") {
        server->delays.watch();
    } else if (verb == "releaseall") {
        server->gates.releaseAll();
    } else if (verb == "hang" || verb == "release") {
        const auto op = opNamed(nextWord(line));
        if (!op) return;
        const std::string path(line);
        verb == "hang" ? server->gates.hang(path, *op) : server->gates.release(path, *op);
    } else if (verb == "hangend") {
        server->gates.hangAfterEnd(std::string(line));
    } else if (verb == "hangpast") {
        const std::uint64_t offset =
            std::strtoull(std::string(nextWord(line)).c_str(), nullptr, 10);
        server->gates.hangPast(std::string(line), offset);
    } else if (verb == "slow" || verb == "allow") {
        const std::size_t n = std::strtoull(std::string(nextWord(line)).c_str(), nullptr, 10);
        const std::string path(line);
        verb == "slow" ? server->gates.slowRead(path, n) : server->gates.allowChunks(path, n);
    }
    server->send("ok");
}

void control() {
    LineReader reader(kControlFd);
    for (;;) {
        pollfd pfd{kControlFd, POLLIN, 0};
        if (!reader.hasBufferedLine() && ::poll(&pfd, 1, 100) == 0) {
            if (testDying()) {
                // Nobody is left to remove the mount folder. Tidy up before freeing the
                // callers, which lets the test process finish.
                detach();
                ::rmdir(server->mountPoint.c_str());
                server->gates.openAll();
                server->delays.cutShort();
                std::_Exit(0);
            }
            continue;
        }
        const auto line = reader.next();
        if (!line || *line == "quit") shutDown(std::chrono::seconds(5));
        obey(*line);
    }
}

int serve() {
    fuse_set_log_func(&keepLog);
    const char* argv[] = {"pixhaul-stallfs", "-o", "ro,fsname=pixhaul-stallfs"};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
    const fuse_operations ops = operations();
    fuse* fs = fuse_new(&args, &ops, sizeof ops, nullptr);
    if (!fs || fuse_mount(fs, server->mountPoint.c_str()) != 0) {
        server->send("error " + oneLine(mountLog));
        return 1;
    }
    server->send("ready");
    std::thread(control).detach();

    fuse_loop_config* cfg = fuse_loop_cfg_create();
    fuse_loop_cfg_set_clone_fd(cfg, 0);
    fuse_loop_cfg_set_max_threads(cfg, kMaxWorkers);
    fuse_loop_mt(fs, cfg);
    // The connection is gone (unmounted, or aborted by hand): nothing is left to serve.
    std::_Exit(0);
}

}  // namespace
}  // namespace pixhaul::testing::stallproto

int main(int argc, char** argv) {
    using namespace pixhaul::testing::stallproto;
    if (argc != 4 && argc != 10) {
        std::fprintf(stderr,
                     "usage: %s <source> <mount point> <test pid>"
                     " [<read us> <open us> <metadata us> <kernel cache ms> <most at once>"
                     " <spread us>]\n",
                     argv[0]);
        return 2;
    }
    const auto figure = [&](int i) { return argc == 10 ? std::atoll(argv[i]) : 0LL; };
    using std::chrono::microseconds;
    const Delays::Durations latency{microseconds(figure(4)), microseconds(figure(5)),
                                    microseconds(figure(6))};
    static Server instance(latency, std::chrono::milliseconds(figure(7)),
                           static_cast<std::size_t>(figure(8)), microseconds(figure(9)));
    instance.source = argv[1];
    while (!instance.source.empty() && instance.source.back() == '/') instance.source.pop_back();
    instance.mountPoint = argv[2];
    instance.testPid = static_cast<pid_t>(std::atoll(argv[3]));
    server = &instance;
    return serve();
}
