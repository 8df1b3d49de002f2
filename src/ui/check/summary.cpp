// The summary sentence in the check flow: read the form, show the parts in the footer, and let
// the start button follow the sentence.
#include <QLineEdit>
#include <optional>
#include <vector>

#include "ui/brands/brand_picker.h"
#include "ui/check/check_flow.h"
#include "ui/footer/footer_view.h"
#include "ui/form/form_view.h"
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

SummaryResult CheckFlow::summaryParts() const {
    SummaryInput in;
    in.year = FormView::chosenText(parts_.form->year);
    in.brandLabels = toQStrings(parts_.form->brands->labels());
    in.product = FormView::chosenText(parts_.form->product);
    in.categoryLabels = toQStrings(parts_.form->categoryKeys().labels);
    in.formatKey = QString::fromStdString(parts_.form->formatKey());
    in.formatLabel = FormView::chosenText(parts_.form->format);
    in.published = parts_.form->publishedOnly();
    in.sku = parts_.form->sku->text();
    return summaryOf(in, driveState());
}

void CheckFlow::setSummary(const QStringList& parts) {
    assertUiThread();
    parts_.footer->setSummary(parts);
    preview_.stop();
}

void CheckFlow::refreshSummary() {
    assertUiThread();
    const SummaryResult result = summaryParts();
    jobComplete_ = result.canStart;
    setSummary(result.parts);
    parts_.footer->showDest(true);
    parts_.footer->setStartEnabled(mayStartJob(parts_.state->now(), results()));
    preview_.follow(result.canStart);
}

void CheckFlow::updateSummary() {
    // A run or a check redraws the sentence itself when it ends.
    const std::optional<ScreenLook> look = screenLookOf(parts_.state->now(), results());
    if (look && look->sentence == SentenceShown::Job) refreshSummary();
}

}  // namespace pixhaul::ui
