// The summary sentence on the record: read the form, show the parts in the footer, and let
// the start button follow the sentence.
#include <QLineEdit>
#include <vector>

#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

QStringList toQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
}

}  // namespace

SummaryResult app::summaryParts() const {
    SummaryInput in;
    in.year = FormView::chosenText(form.year);
    in.brandLabels = toQStrings(form.brands->labels());
    in.product = FormView::chosenText(form.product);
    in.categoryLabels = toQStrings(form.categoryKeys().labels);
    in.formatKey = QString::fromStdString(form.formatKey());
    in.formatLabel = FormView::chosenText(form.format);
    in.published = form.publishedOnly();
    in.sku = form.sku->text();
    return summaryOf(in, driveState());
}

void app::setSummary(const QStringList& parts) {
    assertUiThread();
    footer.setSummary(parts);
}

void app::refreshSummary() {
    assertUiThread();
    const SummaryResult result = summaryParts();
    setSummary(result.parts);
    footer.showDest(true);
    footer.setStartEnabled(result.canStart);
}

void app::updateSummary() {
    // A run or a check redraws the sentence itself when it ends.
    if (run.running() || checking) return;
    refreshSummary();
}

}  // namespace pixhaul::ui
