#pragma once
// AccessEvents: what a screen reader is told, as a test sees it through Qt's accessibility
// interface. Qt hands accessibility events on only while a screen reader is listening; the
// offscreen platform never has one, so while the recorder lives the platform's
// accessibility is switched on as a screen reader's bridge would switch it, and an update
// handler takes every event instead of the bridge. Each event is kept with its object, its
// kind and, for a value change, the value.
//
// Thread-safety: UI thread only; one recorder at a time.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <vector>

namespace pixhaul::testing {

class AccessEvents {
  public:
    struct Event {
        QPointer<QObject> object;
        QAccessible::Event type;
        QVariant value;  // a value change's new value
    };

    AccessEvents();
    ~AccessEvents();
    AccessEvents(const AccessEvents&) = delete;
    AccessEvents& operator=(const AccessEvents&) = delete;

    // False where the platform has no accessibility to switch on (nothing is recorded).
    bool listening() const;
    // The events of `type` about `object`, in order.
    std::vector<Event> of(const QObject* object, QAccessible::Event type) const;
    void clear() { events_.clear(); }

  private:
    static void record(QAccessibleEvent* event);
    std::vector<Event> events_;
};

}  // namespace pixhaul::testing
