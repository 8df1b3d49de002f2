#include "ui/form/screenshot_aid.h"

#include <QTimer>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"

namespace pixhaul::ui {

void openBrandsForScreenshot(app& a) {
    if (qEnvironmentVariable("PIXHAUL_SCREENSHOT_OPEN_BRANDS") != QLatin1String("1")) return;
    auto* poll = new QTimer(a.brands->field);
    app* record = &a;
    QObject::connect(poll, &QTimer::timeout, poll, [record, poll] {
        brandSelect* field = record->brands->field;
        // A check greys the form and closes the pop-up: wait for the first one to end.
        if (!field->isVisible() || !field->isEnabled() || record->checking) return;
        poll->stop();
        poll->deleteLater();
        record->brands->open();
    });
    poll->start(100);
}

}  // namespace pixhaul::ui
