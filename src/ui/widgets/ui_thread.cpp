#include "ui/widgets/ui_thread.h"

#include <QMetaObject>
#include <QObject>

namespace pixhaul::ui {

// Clears the shared target first, under its lock, so that a post racing the screen's end
// either lands in the queue before it is emptied or finds no object.
class UiContext::Object final : public QObject {
    Q_OBJECT

  public:
    Object(QObject* owner, std::shared_ptr<Target> target)
        : QObject(owner), target_(std::move(target)) {
        setObjectName(QStringLiteral("uiContext"));
        worker::MutexLock lock(target_->mu);
        target_->object = this;
    }
    ~Object() override {
        std::deque<std::function<void()>> dropped;
        {
            worker::MutexLock lock(target_->mu);
            target_->object = nullptr;
            dropped.swap(target_->queue);
        }
        // Destroyed outside the lock: a closure's captures may post as they go.
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The wake-up of one post: runs the oldest closure, outside the lock.
    Q_INVOKABLE void runOne() {
        std::function<void()> next;
        {
            worker::MutexLock lock(target_->mu);
            if (target_->queue.empty()) return;
            next = std::move(target_->queue.front());
            target_->queue.pop_front();
        }
        next();
    }

  private:
    std::shared_ptr<Target> target_;
};

UiContext::UiContext() : target_(std::make_shared<Target>()) {}

UiContext::UiContext(QObject* owner) : UiContext() { new Object(owner, target_); }

void UiContext::enqueue(std::function<void()> change) const {
    worker::MutexLock lock(target_->mu);
    if (target_->object == nullptr) {
        lock.unlock();
        return;  // `change` is destroyed here, outside the lock
    }
    target_->queue.push_back(std::move(change));
    // Under the lock, so the object cannot be destroyed between the check and the post; Qt
    // takes only its own queue's lock inside, and never calls back into this one. Called by
    // name, the wake-up is made and freed inside QtCore alone: no memory of it passes from
    // this thread to the UI thread behind Qt's lock, which ThreadSanitizer cannot see.
    QMetaObject::invokeMethod(target_->object, "runOne", Qt::QueuedConnection);
}

QObject* UiContext::object() const {
    assertUiThread();
    worker::MutexLock lock(target_->mu);
    return target_->object;
}

}  // namespace pixhaul::ui

#include "ui_thread.moc"
