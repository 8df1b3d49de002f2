/*
 * Holds the window's transition table and the one step that applies it. WindowState::take asks
 * after() for the next state, stores it and then tells the follower; an event that does not fit
 * the current state gives nullopt and changes nothing.
 */
#include "ui/state/screen_state.h"

namespace pixhaul::ui {

bool runUnderWay(ScreenState state) {
    return state == ScreenState::Running || state == ScreenState::Waiting ||
           state == ScreenState::Paused;
}

std::optional<ScreenState> after(ScreenState now, ScreenEvent event) {
    using S = ScreenState;
    using E = ScreenEvent;
    switch (event) {
        case E::ChecksAllowed:
            if (now == S::Opening) return S::Idle;
            break;
        case E::CheckBegan:
            if (now == S::Idle) return S::Checking;
            break;
        case E::CheckEnded:
            if (now == S::Checking) return S::Idle;
            break;
        case E::RunBegan:
            if (now == S::Opening || now == S::Idle) return S::Running;
            break;
        case E::RunEnded:
            if (runUnderWay(now)) return S::Idle;
            break;
        case E::FilespaceLost:
            // A loss while Paused gives nullopt: the state stays Paused, and a later RunResumed
            // leads to Running, not Waiting.
            if (now == S::Running) return S::Waiting;
            break;
        case E::FilespaceBack:
            if (now == S::Waiting) return S::Running;
            break;
        case E::RunPaused:
            if (now == S::Running) return S::Paused;
            break;
        case E::RunResumed:
            if (now == S::Paused) return S::Running;
            break;
        case E::QuitBegan:
            if (now != S::Quitting && now != S::Closed) return S::Quitting;
            break;
        case E::WindowClosed:
            if (now != S::Quitting && now != S::Closed) return S::Closed;
            break;
    }
    return std::nullopt;
}

bool WindowState::take(ScreenEvent event) {
    const std::optional<ScreenState> next = after(now_, event);
    if (!next) return false;
    const ScreenState before = now_;
    now_ = *next;
    // The new state is stored first, so a follower that calls now() or allows() gets answers for
    // it. Without a follower the change is simply not announced.
    if (follower_) follower_(before, now_);
    return true;
}

}  // namespace pixhaul::ui
