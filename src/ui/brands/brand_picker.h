// brandPicker: the form's multi-select for brands. The field (a brandSelect) shows the chosen
// brands' names joined with ", " (cut with "…" only where the field is too narrow), or
// "Select brands"; tapping it opens a pop-up with one check box per brand, grouped as in the
// brand table: each labelled group has a bold parent check box with a count tag ("2 of 5", or
// "Empty") above its indented brands, and the single-brand groups are listed together at the
// end. Brands that the chosen year lacks, or that have no folder there for the chosen
// product type, are "missing": shown with an "Empty" tag, not
// tickable, and left out of the selection; a missing brand the user had chosen is chosen
// again once it is no longer missing. The picker owns the selection; the rest of the
// program reads it through folders() and labels().
//
// Thread-safety: UI thread only, the selection included; the widget operations assert it.
// While `syncing` is set, the check boxes' change callbacks do nothing, so changes the
// program makes to the boxes never reach setSelected, refreshLabels or onChange.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/brands/brand_popup.h"
#include "ui/brands/brand_select.h"
#include "worker/base/catalog.h"

class QCheckBox;
class QWidget;

namespace pixhaul::ui {

class themedText;

// One labelled group of the pop-up.
struct brandParent {
    const worker::BrandGroup* group = nullptr;
    QCheckBox* check = nullptr;   // the group's bold parent check box
    themedText* count = nullptr;  // "chosen of available", or "Empty"
};

class brandPicker final : public QObject {
    Q_OBJECT
  public:
    brandPicker(const brandPicker&) = delete;
    brandPicker& operator=(const brandPicker&) = delete;
    ~brandPicker() override;

    // Shows the pop-up 420 wide at the field's left edge, 6 below it, or 6 above it when it does
    // not fit below; cut to the screen's work area with its list scrolling when it fits neither.
    void open();
    // Deselects every brand, then refreshes and runs onChange (even when nothing was chosen).
    void clear();
    // Marks as missing every brand the predicate answers false for (none when empty): they
    // leave the selection while missing, and those the user had chosen come back to it when
    // they are available again. Does not run onChange.
    void setAvailability(std::function<bool(const std::string&)> available);
    // On: enables the field and refreshes. Off: hides the pop-up and disables the field.
    void setEnabled(bool on);
    // Brings the check boxes, tags, counts, parents and field text in step with the maps.
    void refreshLabels();

    // The selected brand folders, in table order.
    std::vector<std::string> folders() const;
    // The display names of the selected brands (groupedLabel), in the same order.
    std::vector<std::string> labels() const;

    // Chosen and not missing.
    bool isSelected(const std::string& folder) const;
    // Selecting a missing brand does nothing: a missing brand is never selected.
    void setSelected(const std::string& folder, bool on);
    bool isMissing(const std::string& folder) const;

    // A parent check box changed: (de)select the group's available brands.
    void parentChanged(const worker::BrandGroup& group, bool checked);

    // Built once by newBrandPicker and never replaced.
    brandSelect* const field;
    BrandPopup* popup = nullptr;
    std::map<std::string, QCheckBox*> checks;  // brand folder -> its check box
    std::map<std::string, themedText*> tags;   // brand folder -> its "Empty" tag
    std::vector<brandParent> parents;          // one per labelled group, in table order

  private:
    friend brandPicker* newBrandPicker(QWidget* windowCanvas, std::function<void()> onChange);

    brandPicker(QObject* owner, std::function<void()> onChange);
    QWidget* newChild(const std::string& folder, const std::string& label, float indent);
    QWidget* buildPopupContent();
    void refreshField();
    void changedByUser(const std::string& folder, bool on);  // a brand's box changed

    // The user's choice, missing brands included; the selection leaves the missing out.
    std::map<std::string, bool> selected;  // no entry: not chosen
    std::map<std::string, bool> missing;   // no entry: not missing

    bool syncing = false;
    const std::function<void()> onChange;

    std::vector<QCheckBox*> focusOrder_;  // every check box, top to bottom
    QPointer<brandSelect> fieldGuard_;
    QPointer<BrandPopup> popupGuard_;
};

// The picker for the window: the field (placeholder "Select brands", accessible name "Brand")
// for the form to place, and its pop-up on the window of `windowCanvas`. The picker is owned
// by `windowCanvas` (or by the caller when it is null). onChange runs, on the UI thread,
// after every change of the selection the user makes through the picker.
brandPicker* newBrandPicker(QWidget* windowCanvas, std::function<void()> onChange);

}  // namespace pixhaul::ui
