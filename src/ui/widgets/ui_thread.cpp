#include "ui/widgets/ui_thread.h"

#include <QObject>

namespace pixhaul::ui {

// Clears the shared target first, under its lock, so that a post racing the screen's end
// either lands before Qt drops the queued closures or finds no object.
class UiContext::Object final : public QObject {
  public:
    Object(QObject* owner, std::shared_ptr<Target> target)
        : QObject(owner), target_(std::move(target)) {
        setObjectName(QStringLiteral("uiContext"));
        std::lock_guard lock(target_->mu);
        target_->object = this;
    }
    ~Object() override {
        std::lock_guard lock(target_->mu);
        target_->object = nullptr;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

  private:
    std::shared_ptr<Target> target_;
};

UiContext::UiContext() : target_(std::make_shared<Target>()) {}

UiContext::UiContext(QObject* owner) : UiContext() { new Object(owner, target_); }

QObject* UiContext::object() const {
    assertUiThread();
    std::lock_guard lock(target_->mu);
    return target_->object;
}

}  // namespace pixhaul::ui
