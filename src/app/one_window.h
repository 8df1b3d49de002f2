#pragma once
// One window per user session. The first start holds the session's claim and listens for
// later starts; a later start asks that window to come to the front and ends, so the same
// job is never run in two windows at once (the engine's destination lock still guards
// against any other way of running two).
//   Windows: a mutex in the session's own namespace ("Local\") says who is first; the first
//   keeps a message-only window of the program's own class, which a later start finds, lets
//   take the foreground and sends a registered message (one_window_windows.cpp).
//   Elsewhere: a lock (flock) on a file in the user's runtime folder, and a Unix-domain
//   socket beside it that a later start connects to (one_window_posix.cpp).
// A later start waits a bounded time for the first to answer and ends either way. Where the
// claim cannot be made at all (no folder of the user's own), the program runs unguarded.
//
// Thread-safety: UI thread only; a request arrives through the event loop.

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace pixhaul::program {

// The first start's hold on the session; kept for as long as the window lives.
class SessionClaim {
  public:
    virtual ~SessionClaim() = default;
    // `handler` runs on the UI thread for every later start; a request that came before it
    // was set runs it at once.
    virtual void onRequest(std::function<void()> handler) = 0;
};

struct ClaimResult {
    std::unique_ptr<SessionClaim> claim;  // this start is the first (null otherwise)
    bool another = false;  // another start holds the session and was asked to come forward
};

// `name` tells programs apart: the program passes its identifier, tests names of their own.
ClaimResult claimSession(const std::string& name);

// Shows the window in front of the others and gives it the keyboard: not minimised, raised,
// activated.
void comeForward(QWidget* window);

#ifndef _WIN32
// The user's own folder for the claim: $XDG_RUNTIME_DIR where it is an absolute path to a
// folder of the user's, else /tmp/pix-haul-<uid>, made with mode 0700 and used only while it
// is the user's alone; empty when neither is there.
std::string sessionFolder();
#endif

}  // namespace pixhaul::program
