#pragma once
// eventually: waits for a condition in a test of the window without sleeping as a means of
// synchronisation. It answers the UI thread's events between looks, so posted closures,
// timers and repaints go on, and gives up at a deadline; the deadline only bounds a
// failing test, it never decides a passing one.
//
// Thread-safety: call it on the UI thread (the test's main thread).

#include <QTest>
#include <chrono>
#include <functional>

namespace pixhaul::testing {

inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QTest::qWait(5);
    }
    return true;
}

}  // namespace pixhaul::testing
