#pragma once
// FormView: the selection form, the middle of the window. Its widgets (year, brands, product
// type, categories, file type and its tag, version, SKU family, the two folder options and
// the row labels), the readers that turn the current choices back into catalogue keys, the
// greying out while a check or a copy runs, and the copy job the form describes.
//
// The form calls out through FormHooks, set once by buildForm: the year's change, the brand
// picker's change, and every other change the summary follows.
//
// Thread-safety: UI thread only. The brand picker's selection may also be read from other
// threads (see brand_picker.h).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "worker/base/catalog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace pixhaul::ui {

class brandPicker;
class hoverLayer;
class hoverTip;
class themedText;

// What the form's changes call.
struct FormHooks {
    std::function<void()> yearChanged;    // the year select's selection changed
    std::function<void()> brandsChanged;  // the user changed the brand selection
    std::function<void()> choiceChanged;  // anything else the summary names changed
};

// The ticked categories as categoryKeys reads them: keys and labels, in table order.
struct ChosenCategories {
    std::vector<std::string> keys;
    std::vector<std::string> labels;
};

// The version choice that copies only published images, where there are some.
inline const QString kPublishedOnly = QStringLiteral("Published only");

struct FormView {
    // Builds the widgets, the two sections and the default choices (which run the hooks);
    // the brand picker's pop-up belongs to `window`, the info icons to `hover`. `today` gives
    // the years offered and the one chosen first.
    QWidget* buildForm(QWidget* window, hoverLayer* hover, FormHooks hooks,
                       std::chrono::system_clock::time_point today);

    // A row label: added to formLabels and followed by `tip` when given.
    QWidget* labelCell(const QString& label, QWidget* tip = nullptr);
    // An info icon on the hover layer, "About <row>" to screen readers.
    hoverTip* info(const QString& title, const QString& text, const QString& row);

    // The form's choices as catalogue keys: ticked categories; the product type key (empty
    // when none matches); the format key ("all" when none matches or nothing is chosen).
    ChosenCategories categoryKeys() const;
    std::string productKey() const;
    std::string formatKey() const;
    // Whether the version choice is "Published only".
    bool publishedOnly() const;
    // The year select's current text, empty when there is none.
    std::string selectedYear() const;
    // The select box's chosen text, empty while only its placeholder shows.
    static QString chosenText(const QComboBox* select);
    // The job the form describes, copying from `scanRoot` into `destBase`.
    worker::Config config(const std::string& scanRoot, const std::string& destBase) const;

    // Enables or disables every input and greys the row labels and the file type tag.
    void setFormEnabled(bool on);
    // Whether the year has a brand folder with the product type's folder in it (the type
    // empty while none is chosen).
    using BrandAvailability =
        std::function<bool(const std::string& brandFolder, const std::string& productType)>;
    // Marks the brands the predicate answers false for with the chosen product type as
    // missing (none when empty), and again whenever the product type changes.
    void setBrandAvailability(BrandAvailability available);
    // Offers these product types, keeping the choice when it is still offered; otherwise
    // the first is chosen the normal way, so the select's change handler runs.
    void offerProductTypes(const QStringList& labels);
    // Chooses the default year (today's, else the last offered), product type, file type and
    // version the normal way, so that each change callback runs.
    void selectDefaults();

    QList<themedText*> formLabels;
    QComboBox* year = nullptr;
    brandPicker* brands = nullptr;
    QComboBox* product = nullptr;
    QList<QCheckBox*> categories;  // one per row of Categories, in order
    QComboBox* format = nullptr;
    themedText* formatTag = nullptr;
    QButtonGroup* versions = nullptr;  // "Newest version" / "Published only"
    QLineEdit* sku = nullptr;
    QCheckBox* family = nullptr;
    QCheckBox* flatten = nullptr;
    // The info icons in the rows' order: Categories, File type, Version, SKU family, the
    // family option, Folders.
    QList<hoverTip*> infoTips;
    // The form's controls in Tab order: the screen's order, each info icon right after its
    // row's control.
    QList<QWidget*> focusChain() const;

  private:
    void createWidgets(QWidget* window);
    QWidget* whatToFetch(QWidget* fileTypeCell);
    QWidget* options(QWidget* versionsGroup);
    QWidget* newVersions();
    QWidget* skuColumn();
    void wireCallbacks();
    void formatChanged();
    void productChanged();
    void markMissingBrands();
    void orderFocus();

    hoverLayer* hover_ = nullptr;
    std::chrono::system_clock::time_point today_;
    QMap<QString, hoverTip*> infoByRow_;
    BrandAvailability brandAvailable_;
    FormHooks hooks_;
};

}  // namespace pixhaul::ui
