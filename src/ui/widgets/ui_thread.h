#pragma once
// The one seam between background tasks and the screen, and the threading rule it keeps.
//
// The rule: the screen's state lives on the UI thread. Every widget, and every field of the
// screen's records that only the UI thread reads or writes (the check, run and close flags,
// the drive state, the brand picker's selection, the open confirmation), has no lock and no
// atomic. A lock stays only where a background thread really reads or writes, and each field
// it covers is declared GUARDED_BY that lock (worker/base/mutex.h), which Clang checks at
// every use. Background work (a filespace check, a run's monitor, the quit wait) touches no
// widget: it reaches the screen only by posting a closure through the screen's UiContext.
// The closure runs on the UI thread behind every closure posted before it, so a group of
// changes arrives as one unit and in order; the context object is a child of the screen's
// root widget, so once the screen is gone what is still queued for it is dropped
// (destroyed, not run), and no closure checks by hand whether the screen is still there.
// Widget setters assert the UI thread in debug builds.
//
// Thread-safety: onUiThread and UiContext::post from any thread; UiContext's constructor
// and object() on the UI thread.

#include <QCoreApplication>
#include <QThread>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "worker/base/mutex.h"

class QObject;

namespace pixhaul::ui {

// True on the thread that runs the application's event loop (and before there is one).
inline bool onUiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

inline void assertUiThread() { Q_ASSERT_X(onUiThread(), "ui", "widgets change on the UI thread"); }

// The screen's end of the seam: a context object owned by `owner` (the screen's root
// widget) that background tasks post their closures to. Copies share the one context.
//
// The closures wait in a queue of the context's own, under a standard mutex, rather than in
// Qt's event queue: the hand-over from the posting thread to the UI thread is then ordered
// by a lock that ThreadSanitizer sees. Each post also posts one wake-up event to the context
// object, and each wake-up runs the oldest closure alone, so the closures keep their order
// among themselves and among Qt's other events, and a nested event loop inside one closure
// runs the rest in order too.
class UiContext {
  public:
    // Posts nowhere: every closure is dropped.
    UiContext();
    // Makes the context object as a child of `owner`. UI thread.
    explicit UiContext(QObject* owner);

    // Runs `change` on the UI thread, queued behind earlier posts, even when called there;
    // dropped once the owner is gone. Any thread.
    template <typename F>
    void post(F&& change) const {
        enqueue(std::function<void()>(std::forward<F>(change)));
    }

    // The context object itself, for timers and connections that must end with the screen;
    // nullptr once the owner is gone. UI thread.
    QObject* object() const;

  private:
    class Object;
    // Shared with the context object, which clears `object` and empties the queue as it is
    // destroyed: no post can reach a freed object, and no closure runs after the screen.
    struct Target {
        worker::Mutex mu;
        QObject* object GUARDED_BY(mu) = nullptr;
        std::deque<std::function<void()>> queue GUARDED_BY(mu);
    };
    void enqueue(std::function<void()> change) const;

    std::shared_ptr<Target> target_;
};

}  // namespace pixhaul::ui
