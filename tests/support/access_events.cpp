/*
 * Routes Qt's accessibility updates into the live recorder. Qt's update handler is a plain
 * function pointer without user data, so the constructor publishes its object through a file-wide
 * pointer before installing the static handler, which appends to that object's list. The
 * destructor takes both away again.
 */
#include "support/access_events.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAccessibleValueChangeEvent>

namespace pixhaul::testing {
namespace {

AccessEvents* current = nullptr;

QPlatformAccessibility* platformAccessibility() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration != nullptr ? integration->accessibility() : nullptr;
}

}  // namespace

AccessEvents::AccessEvents() {
    current = this;
    QAccessible::installUpdateHandler(&AccessEvents::record);
    // Switched on after the handler is in place, so no event slips to the bridge in between.
    if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(true);
}

AccessEvents::~AccessEvents() {
    if (QPlatformAccessibility* platform = platformAccessibility()) platform->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    current = nullptr;
}

bool AccessEvents::listening() const { return QAccessible::isActive(); }

std::vector<AccessEvents::Event> AccessEvents::of(const QObject* object,
                                                  QAccessible::Event type) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.object == object && e.type == type) out.push_back(e);
    return out;
}

void AccessEvents::record(QAccessibleEvent* event) {
    if (current == nullptr) return;
    Event e{event->object(), event->type(), {}};
    // Only a ValueChanged event is of the class cast to here; other kinds keep an empty QVariant.
    if (event->type() == QAccessible::ValueChanged)
        e.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    current->events_.push_back(std::move(e));
}

}  // namespace pixhaul::testing
