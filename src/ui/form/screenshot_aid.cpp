#include "ui/form/screenshot_aid.h"

#include <QTimer>

#include "ui/brands/brand_picker.h"
#include "ui/form/form_view.h"

namespace pixhaul::ui {

void openBrandsForScreenshot(FormView& form, const std::atomic<bool>& checking) {
    if (qEnvironmentVariable("PIXHAUL_SCREENSHOT_OPEN_BRANDS") != QLatin1String("1")) return;
    brandPicker* picker = form.brands;
    auto* poll = new QTimer(picker->field);
    QObject::connect(poll, &QTimer::timeout, poll, [picker, poll, &checking] {
        brandSelect* field = picker->field;
        // A check greys the form and closes the pop-up: wait for the first one to end.
        if (!field->isVisible() || !field->isEnabled() || checking) return;
        poll->stop();
        poll->deleteLater();
        picker->open();
    });
    poll->start(100);
}

}  // namespace pixhaul::ui
