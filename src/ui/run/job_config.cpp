/*
 * Reads the form's widgets into one plain configuration, so the engine can work from values
 * without touching the UI.
 */
#include "ui/run/job_config.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"

namespace pixhaul::ui {

worker::Config jobConfig(app& a) {
    worker::Config c;
    c.ScanRoot = a.mountRoot();
    c.Year = a.year->currentText().toStdString();
    c.ProductType = a.productKey();
    c.Brands = a.brands->folders();
    c.Categories = a.categoryKeys().keys;
    c.Format = a.formatKey();
    c.SkuPrefix = a.sku->text().trimmed().toStdString();
    c.CreateAdditional = a.family->isChecked();
    const QAbstractButton* version = a.versions->checkedButton();
    // The button's caption is the key: a changed caption must be changed here too. No checked
    // button, or any other caption, gives false.
    c.Published = version != nullptr && version->text() == QStringLiteral("Published only");
    c.FlattenOutput = a.flatten->isChecked();
    c.DestBase = a.destBase;
    return c;
}

}  // namespace pixhaul::ui
