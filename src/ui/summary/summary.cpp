// The summary sentence on the record: read the form, show the parts, and let the start
// button follow the sentence.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/widgets/rich_text.h"
#include "ui/summary/summary_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

const QString kPublishedOnly = QStringLiteral("Published only");

// The select box's chosen text; empty while only the placeholder shows.
QString chosenText(const QComboBox* box) {
    if (box == nullptr || box->currentIndex() < 0) return {};
    return box->currentText();
}

QStringList toQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
}

// Redraws the sentence and sets the button; UI thread.
void refreshNow(app& a) {
    const summaryResult result = a.summaryParts();
    a.setSummary(result.parts);
    if (a.summaryDest != nullptr) a.summaryDest->show();
    if (a.runBtn != nullptr) a.runBtn->setEnabled(result.canStart);
}

}  // namespace

summaryResult app::summaryParts() {
    summaryInput form;
    form.year = chosenText(year);
    if (brands != nullptr) form.brandLabels = toQStrings(brands->labels());
    form.product = chosenText(product);
    form.categoryLabels = toQStrings(categoryKeys().labels);
    form.formatKey = QString::fromStdString(formatKey());
    form.formatLabel = chosenText(format);
    const QAbstractButton* version = versions != nullptr ? versions->checkedButton() : nullptr;
    form.published = version != nullptr && version->text() == kPublishedOnly;
    if (sku != nullptr) form.sku = sku->text();
    return summaryOf(form, driveState());
}

void app::setSummary(const QStringList& parts) {
    if (summary == nullptr) return;
    std::vector<richSegment> segments;
    segments.reserve(static_cast<std::size_t>(parts.size()));
    for (qsizetype i = 0; i < parts.size(); ++i)
        segments.push_back({parts[i], summaryPartColor(i)});
    summary->setSegments(std::move(segments));
}

void app::refreshSummary() {
    if (summary == nullptr) return;
    // The form is read on the UI thread, so the whole redraw runs there.
    runOnOwnerThread(summary, [this] { refreshNow(*this); });
}

void app::updateSummary() {
    // A run or a check redraws the sentence itself when it ends.
    if (running || checking) return;
    refreshSummary();
}

}  // namespace pixhaul::ui
