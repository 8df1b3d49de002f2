#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "one_window.h"

namespace pixhaul::program {
namespace {

using namespace std::chrono_literals;

// How long a later start tries to reach a first one that is still starting up.
constexpr auto kAskFor = 3s;
constexpr auto kAskAgainAfter = 50ms;

bool usersOwnFolder(const std::string& path, bool privateOnly) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return !privateOnly || (st.st_mode & 077) == 0;
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

class PosixClaim final : public SessionClaim {
  public:
    PosixClaim(int lockFd, int listenFd, std::string socketPath)
        : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)) {
        if (listenFd_ < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { acceptAll(); });
    }
    ~PosixClaim() override {
        notifier_.reset();
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            ::unlink(socketPath_.c_str());  // still ours: the lock is held until the next line
        }
        // The lock file stays: removing it would let a start that has it open lock a file
        // that another start no longer sees.
        ::close(lockFd_);
    }

    void onRequest(std::function<void()> handler) override {
        handler_ = std::move(handler);
        for (; pending_ > 0; --pending_) handler_();
    }

  private:
    // Each connection is one later start's request; nothing is read from it.
    void acceptAll() {
        for (;;) {
            const int peer = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) return;
            ::close(peer);
            if (handler_)
                handler_();
            else
                ++pending_;
        }
    }

    int lockFd_;
    int listenFd_;
    std::string socketPath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> handler_;
    int pending_ = 0;
};

int listenAt(const std::string& path) {
    sockaddr_un address;
    if (!socketAddress(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    ::unlink(
        path.c_str());  // left by a first start that ended without cleaning up; we hold the lock
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connects to the first start's socket; it may not be listening yet while it starts up.
void askFirst(const std::string& path) {
    sockaddr_un address;
    if (!socketAddress(path, address)) return;
    const auto deadline = std::chrono::steady_clock::now() + kAskFor;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        const bool reached =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (reached || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(kAskAgainAfter);
    }
}

}  // namespace

std::string sessionFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && usersOwnFolder(runtime, false)) return runtime;
    const std::string own = "/tmp/pix-haul-" + std::to_string(::getuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return usersOwnFolder(own, true) ? own : std::string();
}

ClaimResult claimSession(const std::string& name) {
    const std::string folder = sessionFolder();
    if (folder.empty()) return {};
    const std::string base = folder + "/" + name;
    const int lockFd =
        ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return {};
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lockFd);
        if (!held) return {};
        askFirst(base + ".sock");
        return {nullptr, true};
    }
    const std::string socketPath = base + ".sock";
    return {std::make_unique<PosixClaim>(lockFd, listenAt(socketPath), socketPath), false};
}

void comeForward(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace pixhaul::program
