// The brand picker's operations: the selection, availability, and keeping the pop-up and
// the field in step with them. Construction lives in brand_picker_build.cpp.
#include "ui/brands/brand_picker.h"

#include <QCheckBox>
#include <QPoint>
#include <QRect>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStringList>
#include <utility>

#include "ui/brands/brand_popup.h"
#include "ui/brands/brand_select.h"
#include "ui/brands/brand_text.h"
#include "ui/brands/popup_place.h"
#include "ui/widgets/select_access.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {

namespace {

constexpr int kPopupWidth = 420;

// Sets `syncing` for a scope and restores its previous value on every way out, so a nested
// scope never clears the flag of the scope around it.
using SyncScope = QScopedValueRollback<bool>;

bool entry(const std::map<std::string, bool>& map, const std::string& folder) {
    const auto it = map.find(folder);
    return it != map.end() && it->second;
}

}  // namespace

brandPicker::~brandPicker() {
    if (fieldGuard_) {
        fieldGuard_->onTap = nullptr;
        // A field the form never took is still ours.
        if (!fieldGuard_->parent()) delete fieldGuard_.data();
    }
    delete popupGuard_.data();
}

void brandPicker::open() {
    // Inside the field's screen's work area: below the field, else above it, else cut to the
    // larger side with its list scrolling.
    const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QScreen* screen = field->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry()
                                         : QRect(fieldRect.left(), 0, kPopupWidth, 1 << 20);
    const QRect place =
        popupPlacement(fieldRect, kPopupWidth, popup->naturalHeight(kPopupWidth), area);
    popup->setGeometry(place);
    popup->show();
    popup->raise();
    // Keyboard users land on the first box they can tick; Tab goes on from there.
    for (QCheckBox* check : focusOrder_) {
        if (!check->isEnabled()) continue;
        check->setFocus(Qt::PopupFocusReason);
        break;
    }
}

void brandPicker::clear() {
    for (auto& [folder, on] : selected) on = false;
    refreshLabels();
    if (onChange) onChange();
}

void brandPicker::setAvailability(std::function<bool(const std::string&)> available) {
    assertUiThread();
    std::vector<std::pair<std::string, bool>> answers;
    answers.reserve(checks.size());
    for (const auto& [folder, check] : checks)
        answers.emplace_back(folder, available && !available(folder));

    // The user's choice of a missing brand is kept, out of the selection, so that the
    // brand is chosen again once it is back.
    for (const auto& [folder, isGone] : answers) missing[folder] = isGone;
    refreshLabels();
}

void brandPicker::setEnabled(bool on) {
    assertUiThread();
    if (on) {
        field->setEnabled(true);
        refreshLabels();
        return;
    }
    popup->hide();
    field->setEnabled(false);
}

void brandPicker::refreshLabels() {
    assertUiThread();
    SyncScope scope(syncing, true);
    // Copies: setting a box below must not change what this pass reads.
    const std::map<std::string, bool> chosenNow = selected;
    const std::map<std::string, bool> missingNow = missing;

    for (const auto& [folder, check] : checks) {
        const bool gone = entry(missingNow, folder);
        check->setEnabled(!gone);
        tags.at(folder)->setHidden(!gone);
        check->setChecked(!gone && entry(chosenNow, folder));
        check->setAccessibleDescription(gone ? QStringLiteral("Empty") : QString());
    }

    for (const brandParent& parent : parents) {
        int available = 0;
        int chosen = 0;
        for (const worker::Brand& brand : parent.group->Brands) {
            if (entry(missingNow, brand.Folder)) continue;
            ++available;
            if (entry(chosenNow, brand.Folder)) ++chosen;
        }
        const QString count = available > 0
                                  ? QString::fromStdString(worker::grouped(chosen) + " of " +
                                                           worker::grouped(available))
                                  : QStringLiteral("Empty");
        parent.count->SetText(count);  // repaints only when the text changes
        parent.check->setEnabled(available > 0);
        parent.check->setChecked(available > 0 && chosen == available);
        parent.check->setAccessibleDescription(count);
    }

    refreshField();
}

void brandPicker::refreshField() {
    QStringList names;
    for (const std::string& label : labels()) names << QString::fromStdString(label);
    field->setText(names.join(QStringLiteral(", ")));
    setSpokenValue(field, brandSentence(names));
}

std::vector<std::string> brandPicker::folders() const {
    std::vector<std::string> out;
    for (const worker::BrandGroup& group : worker::BrandGroups)
        for (const worker::Brand& brand : group.Brands)
            if (isSelected(brand.Folder)) out.push_back(brand.Folder);
    return out;
}

std::vector<std::string> brandPicker::labels() const {
    std::vector<std::string> out;
    for (const worker::BrandGroup& group : worker::BrandGroups)
        for (const worker::Brand& brand : group.Brands)
            if (isSelected(brand.Folder)) out.push_back(groupedLabel(group.Label, brand.Label));
    return out;
}

bool brandPicker::isSelected(const std::string& folder) const {
    return entry(selected, folder) && !entry(missing, folder);
}

void brandPicker::setSelected(const std::string& folder, bool on) {
    if (on && entry(missing, folder)) return;
    selected[folder] = on;
}

bool brandPicker::isMissing(const std::string& folder) const { return entry(missing, folder); }

void brandPicker::changedByUser(const std::string& folder, bool on) {
    if (syncing) return;
    setSelected(folder, on);
    refreshLabels();
    if (onChange) onChange();
}

void brandPicker::parentChanged(const worker::BrandGroup& group, bool checked) {
    if (syncing) return;
    {
        SyncScope scope(syncing, true);
        for (const worker::Brand& brand : group.Brands) {
            if (isMissing(brand.Folder)) continue;
            setSelected(brand.Folder, checked);
            checks.at(brand.Folder)->setChecked(checked);
        }
    }
    refreshLabels();
    if (onChange) onChange();
}

}  // namespace pixhaul::ui
