// Running a widget change on the thread that owns the widget.
//
// Background tasks (a run's monitor, a filespace check) change texts, colours and bars.
// Widgets may only be touched on the UI thread, so the thread-safe setters of the themed
// widgets go through runOnOwnerThread: on the owner's thread the change happens at once;
// elsewhere it is queued to that thread, behind every change posted before it, so changes
// arrive in the order they were made. A queued change is dropped when its widget is
// destroyed first. Callers that need several changes applied as one unit post one closure
// themselves (QMetaObject::invokeMethod with Qt::QueuedConnection) and call the setters
// from inside it.
// Thread-safety: callable from any thread while `owner` is alive.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

namespace pixhaul::ui {

// True when the calling thread owns `object` (for widgets: the UI thread).
inline bool onOwnerThread(const QObject* object) {
    return QThread::currentThread() == object->thread();
}

template <typename F>
void runOnOwnerThread(QObject* owner, F&& change) {
    if (onOwnerThread(owner)) {
        std::forward<F>(change)();
        return;
    }
    QMetaObject::invokeMethod(owner, std::forward<F>(change), Qt::QueuedConnection);
}

}  // namespace pixhaul::ui
