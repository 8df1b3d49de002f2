#pragma once
// The one seam between background tasks and the screen.
//
// Widgets are changed on the UI thread only: every setter of the program's widgets, and
// every operation of the screen that changes widgets, asserts it in debug builds. A
// background task (a filespace check, a run's monitor, the quit task) that has something to
// show posts one closure with postToUi; the closure runs on the UI thread, behind every
// closure posted before it, so a group of changes arrives as one unit and in order.
//
// Thread-safety: postToUi and onUiThread may be called from any thread.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace pixhaul::ui {

// True on the thread that runs the application's event loop (and before there is one).
inline bool onUiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

inline void assertUiThread() { Q_ASSERT_X(onUiThread(), "ui", "widgets change on the UI thread"); }

// Runs `change` on the UI thread, queued behind earlier posts, even when called there. Once
// the application object is gone the change is dropped.
template <typename F>
void postToUi(F&& change) {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::forward<F>(change), Qt::QueuedConnection);
}

}  // namespace pixhaul::ui
