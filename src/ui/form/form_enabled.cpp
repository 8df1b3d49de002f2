// Greying the form out while a filespace check or a copy runs, and back.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

namespace {

void enable(QWidget* widget, bool on) {
    if (widget != nullptr) widget->setEnabled(on);
}

void applyFormEnabled(app& a, bool on) {
    enable(a.year, on);
    enable(a.product, on);
    enable(a.format, on);
    if (a.versions != nullptr) {
        for (QAbstractButton* option : a.versions->buttons()) option->setEnabled(on);
    }
    enable(a.sku, on);
    enable(a.family, on);
    enable(a.flatten, on);
    enable(a.refreshBtn, on);
    for (QCheckBox* category : a.categories) enable(category, on);
    if (a.brands != nullptr) a.brands->setEnabled(on);
    for (themedText* label : a.formLabels) {
        label->SetColor(on ? QStringLiteral("foreground") : QStringLiteral("disabled"));
    }
    if (a.formatTag != nullptr) {
        a.formatTag->SetColor(on ? QStringLiteral("pixhaul-muted") : QStringLiteral("disabled"));
    }
}

}  // namespace

void app::setFormEnabled(bool on) {
    QCoreApplication* ui = QCoreApplication::instance();
    if (ui == nullptr || onOwnerThread(ui)) {
        applyFormEnabled(*this, on);
        return;
    }
    // One unit on the UI thread, behind the changes posted before it.
    runOnOwnerThread(ui, [self = weak_from_this(), on] {
        const std::shared_ptr<app> live = self.lock();
        if (live && !live->closed) applyFormEnabled(*live, on);  // widgets gone once closed
    });
}

}  // namespace pixhaul::ui
