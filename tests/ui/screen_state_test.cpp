// The window's state on its own: which event leads where, what the form and the footer show
// in each state, and when a run may start.
#include "ui/state/screen_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/state/screen_look.h"

namespace pixhaul::ui {
namespace {

using S = ScreenState;
using E = ScreenEvent;

TEST(ScreenStateAfter, EveryEventInEveryState) {
    struct Case {
        S now;
        E event;
        std::optional<S> next;
    };
    const Case cases[] = {
        // The form fills itself: no check yet; a run may still begin (newApp alone).
        {S::Opening, E::ChecksAllowed, S::Idle},
        {S::Opening, E::CheckBegan, std::nullopt},
        {S::Opening, E::RunBegan, S::Running},
        {S::Idle, E::ChecksAllowed, std::nullopt},
        // One check at a time, never during a run.
        {S::Idle, E::CheckBegan, S::Checking},
        {S::Checking, E::CheckBegan, std::nullopt},
        {S::Checking, E::CheckEnded, S::Idle},
        {S::Idle, E::CheckEnded, std::nullopt},
        {S::Running, E::CheckBegan, std::nullopt},
        // One run at a time, never during a check.
        {S::Idle, E::RunBegan, S::Running},
        {S::Checking, E::RunBegan, std::nullopt},
        {S::Running, E::RunBegan, std::nullopt},
        {S::Running, E::RunEnded, S::Idle},
        {S::Idle, E::RunEnded, std::nullopt},
        // A run that waits for its filespace is still a run: it ends, quits, and lets no
        // check or run begin; only a run under way loses or finds its filespace.
        {S::Running, E::FilespaceLost, S::Waiting},
        {S::Waiting, E::FilespaceBack, S::Running},
        {S::Waiting, E::FilespaceLost, std::nullopt},
        {S::Running, E::FilespaceBack, std::nullopt},
        {S::Idle, E::FilespaceLost, std::nullopt},
        {S::Quitting, E::FilespaceLost, std::nullopt},
        {S::Quitting, E::FilespaceBack, std::nullopt},
        {S::Waiting, E::RunEnded, S::Idle},
        {S::Waiting, E::CheckBegan, std::nullopt},
        {S::Waiting, E::RunBegan, std::nullopt},
        {S::Waiting, E::QuitBegan, S::Quitting},
        {S::Waiting, E::WindowClosed, S::Closed},
        // The user's pause: only a run under way is held, and a held run may end (a stop)
        // or be quit; no check begins while it is held.
        {S::Running, E::RunPaused, S::Paused},
        {S::Paused, E::RunPaused, std::nullopt},
        {S::Paused, E::RunResumed, S::Running},
        {S::Running, E::RunResumed, std::nullopt},
        {S::Idle, E::RunPaused, std::nullopt},
        {S::Checking, E::RunPaused, std::nullopt},
        {S::Quitting, E::RunResumed, std::nullopt},
        {S::Paused, E::RunEnded, S::Idle},
        {S::Paused, E::CheckBegan, std::nullopt},
        {S::Paused, E::RunBegan, std::nullopt},
        {S::Paused, E::QuitBegan, S::Quitting},
        {S::Paused, E::WindowClosed, S::Closed},
        // The two holds stay apart: a held run does not wait for its filespace in the
        // window's state (the run flow takes the loss once the user lets it go on), and a
        // run that waits for its filespace is not paused by the user.
        {S::Paused, E::FilespaceLost, std::nullopt},
        {S::Paused, E::FilespaceBack, std::nullopt},
        {S::Waiting, E::RunPaused, std::nullopt},
        {S::Waiting, E::RunResumed, std::nullopt},
        // Stop-and-quit: a run's end leaves the window quitting; a check's end is not taken.
        {S::Running, E::QuitBegan, S::Quitting},
        {S::Idle, E::QuitBegan, S::Quitting},
        {S::Quitting, E::QuitBegan, std::nullopt},
        {S::Quitting, E::RunEnded, std::nullopt},
        {S::Quitting, E::WindowClosed, std::nullopt},
        // The close: a check's end is not taken, nothing new begins.
        {S::Idle, E::WindowClosed, S::Closed},
        {S::Checking, E::WindowClosed, S::Closed},
        {S::Closed, E::CheckEnded, std::nullopt},
        {S::Closed, E::CheckBegan, std::nullopt},
        {S::Closed, E::RunBegan, std::nullopt},
        {S::Closed, E::QuitBegan, std::nullopt},
        {S::Closed, E::WindowClosed, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.now)) + " by " +
                     std::to_string(static_cast<int>(c.event)));
        EXPECT_EQ(after(c.now, c.event), c.next);
    }
}

TEST(RunUnderWay, WhileCopyingOrWaitingForTheFilespace) {
    for (S state :
         {S::Opening, S::Idle, S::Checking, S::Running, S::Waiting, S::Quitting, S::Closed})
        EXPECT_EQ(runUnderWay(state), state == S::Running || state == S::Waiting)
            << static_cast<int>(state);
}

TEST(WindowState, TakesOnlyWhatAppliesAndTellsEachChange) {
    WindowState state;
    int told = 0;
    S toldBefore = S::Closed;
    state.follow([&](S before, S now) {
        ++told;
        toldBefore = before;
        EXPECT_EQ(now, state.now());
    });
    EXPECT_EQ(state.now(), S::Opening);
    EXPECT_FALSE(state.take(E::CheckBegan));
    EXPECT_EQ(told, 0) << "an event that does not apply changes nothing";
    EXPECT_TRUE(state.take(E::ChecksAllowed));
    EXPECT_TRUE(state.allows(E::CheckBegan));
    EXPECT_TRUE(state.take(E::CheckBegan));
    EXPECT_EQ(state.now(), S::Checking);
    EXPECT_EQ(toldBefore, S::Idle);
    EXPECT_EQ(told, 2);
}

TEST(ScreenLookOf, WhatEachStateShows) {
    const ScreenResults ready{driveConnected, true};
    const ScreenResults incomplete{driveConnected, false};
    const ScreenResults offline{driveNotConnected, true};
    using B = RunButtonFace;
    using T = SentenceShown;
    using P = PauseButtonFace;
    struct Case {
        const char* name;
        S state;
        ScreenResults results;
        std::optional<ScreenLook> look;
        bool mayRun;  // a retry of failed files
        bool mayJob;  // a press of the start button
    };
    const Case cases[] = {
        {"idle, ready", S::Idle, ready, ScreenLook{true, B::Start, true, T::Job}, true, true},
        {"idle, job incomplete", S::Idle, incomplete, ScreenLook{true, B::Start, false, T::Job},
         true, false},
        {"idle, not connected", S::Idle, offline, ScreenLook{true, B::Start, false, T::Job}, false,
         false},
        {"opening", S::Opening, ready, ScreenLook{true, B::Start, true, T::Job}, true, true},
        {"checking", S::Checking, ready, ScreenLook{false, B::Start, false, T::Kept}, false, false},
        {"running", S::Running, ready, ScreenLook{false, B::Stop, true, T::StopWarning, P::Pause},
         false, false},
        {"paused", S::Paused, ready, ScreenLook{false, B::Stop, true, T::StopWarning, P::Resume},
         false, false},
        {"waiting for the filespace", S::Waiting, offline,
         ScreenLook{false, B::Stop, true, T::StopWarning}, false, false},
        {"quitting", S::Quitting, ready, ScreenLook{false, B::Stopping, false, T::Kept}, false,
         false},
        {"closed", S::Closed, ready, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenLookOf(c.state, c.results), c.look);
        EXPECT_EQ(mayStartRun(c.state, c.results), c.mayRun);
        EXPECT_EQ(mayStartJob(c.state, c.results), c.mayJob);
    }
}

}  // namespace
}  // namespace pixhaul::ui
