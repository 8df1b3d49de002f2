#pragma once
// The window's state: one value, owned by the app record and changed only by events (the
// user's acts, a check's start and end, a run's start and end, the window's close). The
// flows take the events; the app record shows each change (what each state shows is
// screenLookOf, in screen_look.h).
//
//   Opening  --checks allowed-->  Idle  --check began-->  Checking  --check ended-->  Idle
//   Opening | Idle  --run began-->  Running  --run ended-->  Idle
//   Running  --filespace lost-->  Waiting  --filespace back-->  Running
//   Waiting  --run ended-->  Idle
//   Running  --run paused-->  Paused  --run resumed-->  Running     (the user's Pause)
//   Paused  --run ended-->  Idle                                    (a stop while paused)
//   any but Quitting, Closed  --quit began-->  Quitting  (stop-and-quit: its wait, then
//                                                        the close)
//   any but Quitting, Closed  --window closed-->  Closed
//
// A run's end during stop-and-quit leaves the window Quitting: it keeps its stopping look
// until it closes. Once Quitting or Closed, a check's end changes nothing and nothing new
// begins.
//
// Thread-safety: UI thread only, like the screen it describes.

#include <functional>
#include <optional>
#include <utility>

namespace pixhaul::ui {

enum class ScreenState {
    Opening,   // the form fills in its starting values; no check may start yet
    Idle,      // no check and no run under way
    Checking,  // a filespace check is under way (one at a time)
    Running,   // a run is under way, from the press until its end is shown
    Waiting,   // a run under way waits for its filespace, gone mid-copy, to come back
    Paused,    // a run under way is held by the user: nothing copies until Resume
    Quitting,  // stop-and-quit waits for the run's end or its time-out
    Closed,    // the window has been closed
};

enum class ScreenEvent {
    ChecksAllowed,  // the form holds its starting values
    CheckBegan,
    CheckEnded,  // its result is taken in
    RunBegan,
    RunEnded,       // its end is shown
    FilespaceLost,  // the run's filespace went away; the run waits for it
    FilespaceBack,  // it came back; the run goes on
    RunPaused,      // the user paused the run
    RunResumed,     // the user let it go on
    QuitBegan,
    WindowClosed,
};

// Whether a run is under way in `state` (copying, waiting for its filespace, or held by
// the user).
bool runUnderWay(ScreenState state);

// The state `event` leads to from `now`, or nothing when it does not apply there.
std::optional<ScreenState> after(ScreenState now, ScreenEvent event);

// The state's one owner. Every change is told to the follower, which shows it.
class WindowState {
  public:
    using Follower = std::function<void(ScreenState before, ScreenState now)>;
    void follow(Follower follower) { follower_ = std::move(follower); }

    ScreenState now() const { return now_; }
    // Whether `event` would change anything now.
    bool allows(ScreenEvent event) const { return after(now_, event).has_value(); }
    // Moves on by `event` and tells the follower; false, changing nothing, when it does not
    // apply in the current state.
    bool take(ScreenEvent event);

  private:
    ScreenState now_ = ScreenState::Opening;
    Follower follower_;
};

}  // namespace pixhaul::ui
