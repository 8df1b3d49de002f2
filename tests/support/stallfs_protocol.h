#pragma once
// The line protocol between StallFs (in the test process) and the stalling filesystem's
// server process, over a stream socket. One message per line; a path always comes last and
// runs to the end of the line, so it may hold spaces.
//
//   server -> test   "ready" | "error <text>"      once, after mounting
//                    "blocked <op> <n> <path>"     callers now blocked in op on path
//                    "delayed <kind> <now> <calls> <peak>"
//                                                  latency counts of one kind, once watched
//                    "ok"                          the previous command took effect
//   test -> server   "hang <op> <path>"  "release <op> <path>"  "releaseall"
//                    "hangend <path>"  "hangpast <offset> <path>"
//                    "slow <bytes> <path>"  "allow <count> <path>"
//                    "watch"  "quit"
//
// A command's "ok" follows every line it caused, so once a command returns, the test's view
// of who is blocked (and, after "watch", of the latency counts) is current. Plain functions,
// no shared state.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pixhaul::testing::stallproto {

enum class Op { Stat, List, Read, Flush };

inline const char* name(Op op) {
    switch (op) {
        case Op::Stat:
            return "stat";
        case Op::List:
            return "list";
        case Op::Read:
            return "read";
        case Op::Flush:
            return "flush";
    }
    return "?";
}

inline std::optional<Op> opNamed(std::string_view word) {
    for (Op op : {Op::Stat, Op::List, Op::Read, Op::Flush}) {
        if (word == name(op)) return op;
    }
    return std::nullopt;
}

// The calls a latency mount delays: file reads, file opens, and metadata (lookups, getattr,
// access, statfs, opening and reading folders).
enum class Delay { Read, Open, Metadata };
inline constexpr Delay kDelays[] = {Delay::Read, Delay::Open, Delay::Metadata};

inline const char* name(Delay kind) {
    switch (kind) {
        case Delay::Read:
            return "read";
        case Delay::Open:
            return "open";
        case Delay::Metadata:
            return "meta";
    }
    return "?";
}

inline std::optional<Delay> delayNamed(std::string_view word) {
    for (Delay kind : kDelays) {
        if (word == name(kind)) return kind;
    }
    return std::nullopt;
}

// Splits off the first space-separated word of `rest`.
inline std::string_view nextWord(std::string_view& rest) {
    const auto space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return word;
}

// Writes the whole line; false once the other side is gone. Never raises SIGPIPE.
inline bool sendLine(int fd, std::string line) {
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Buffered reading of lines from one descriptor; used by one thread at a time.
class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd) {}

    // The next line without its newline; nullopt at end of stream or on error.
    std::optional<std::string> next() {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    bool hasBufferedLine() const { return buffer_.find('\n') != std::string::npos; }

  private:
    int fd_;
    std::string buffer_;
};

}  // namespace pixhaul::testing::stallproto
