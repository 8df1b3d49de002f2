#include "ui/close/close_intercept.h"

#include <QCloseEvent>
#include <QWidget>

namespace pixhaul::ui {

CloseIntercept::CloseIntercept(QWidget* window, std::function<void()> onRequest)
    : QObject(window), onRequest_(std::move(onRequest)) {}

void CloseIntercept::install(QWidget* window, std::function<void()> onRequest) {
    window->installEventFilter(new CloseIntercept(window, std::move(onRequest)));
}

void CloseIntercept::closeNow(QWidget* window) {
    auto* intercept = window->findChild<CloseIntercept*>(QString(), Qt::FindDirectChildrenOnly);
    if (intercept != nullptr) intercept->letThrough_ = true;
    window->close();
    if (intercept != nullptr) intercept->letThrough_ = false;
}

bool CloseIntercept::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || letThrough_) return QObject::eventFilter(watched, event);
    event->ignore();
    // Decide once this close is over: the toolkit ignores a close() made while one is
    // still being delivered, and the callback may well close the window.
    if (onRequest_) QMetaObject::invokeMethod(this, onRequest_, Qt::QueuedConnection);
    return true;
}

}  // namespace pixhaul::ui
