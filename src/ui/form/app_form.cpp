// The selection form: its widgets, its two sections of labelled rows and its default choices.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QWidget>
#include <chrono>

#include "ui/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/widgets/builders.h"
#include "ui/form/form_parts.h"
#include "ui/form/screenshot_aid.h"
#include "ui/hover/hover_tip.h"
#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_text.h"
#include "worker/catalog.h"

namespace pixhaul::ui {

namespace {

// Shown by a select box while its current index is -1. newSelect gives it to each box it makes, so
// Year, Product type and File type share one wording.
const QString kPlaceholder = QStringLiteral("(Select one)");

const QString kCategoriesTip = QStringLiteral(
    "Pick any mix. Light expression comes from the folder next to Renders and is saved in its "
    "own folder.");
const QString kFileTypeTip = QStringLiteral(
    "All image files copies TIFF, JPEG, PNG, AVIF and WebP. Photoshop files are never copied.");
const QString kVersionTip = QStringLiteral(
    "Newest version copies the highest version of each image. Published only copies the files "
    "the team has marked as published, and uses the newest version where nothing is published "
    "yet. PPID images always copy every export.");
const QString kSkuTip =
    QStringLiteral("Type the start of a SKU, like tq318, to copy only that family.");
const QString kFamilyTip =
    QStringLiteral("Puts every SKU in that family inside one folder named after it.");
const QString kFoldersTip = QStringLiteral(
    "Normally every SKU gets its own folder. Turn this on to put all files of one category "
    "together instead, for example every photo in a single Photography folder. Files with the "
    "same name get a number added.");

// The heights pair up across the rows: a line holding the version buttons, the SKU entry or the
// flatten box is 40 high, while the family box under the SKU entry and the category grid use 32.
constexpr float kSectionGap = 12;
constexpr float kSectionsGap = 28;
constexpr float kLineHeight = 40;
constexpr float kOptionHeight = 32;
constexpr float kRadioGap = 24;
constexpr float kLabelGap = 6;

// Reads the bytes as UTF-8, which is what fromStdString expects, so catalogue labels have to be
// stored in that encoding.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// A select box showing `placeholder` until something is chosen. Adding the first option
// would select it at once; the form's defaults are chosen later, the normal way.
QComboBox* newSelect(const QString& accessibleName, const QStringList& options) {
    auto* select = new QComboBox;
    select->setAccessibleName(accessibleName);
    select->setPlaceholderText(kPlaceholder);
    select->addItems(options);
    // Has to come after addItems: filling an empty box moves its index from -1 to 0, so a reset
    // placed earlier would be undone and the placeholder would not show. No callback hears either
    // change, because buildForm wires them later.
    select->setCurrentIndex(-1);
    return select;
}

// The row's label is a separate widget, so its text is repeated here as the description; a screen
// reader then tells which row the box belongs to.
QCheckBox* newCheck(const QString& text, const QString& rowLabel) {
    auto* check = new QCheckBox(text);
    check->setAccessibleName(text);
    check->setAccessibleDescription(rowLabel);
    return check;
}

QStringList yearTexts() {
    QStringList years;
    // The clock is read once, while the form is built; the list does not grow by itself when the
    // year turns with the window open.
    for (const std::string& y : worker::Years(std::chrono::system_clock::now())) years << qs(y);
    return years;
}

QStringList formatLabels() {
    QStringList labels;
    // Keeps the table's order, so index 0 in the box is the first row of worker::Formats.
    for (const worker::Choice& row : worker::Formats) labels << qs(row.Label);
    return labels;
}

// "Newest version" and "Published only" side by side; one of them is always chosen once
// the defaults are in.
QWidget* newVersions(app& a) {
    auto* newest = new QRadioButton(QStringLiteral("Newest version"));
    auto* published = new QRadioButton(QStringLiteral("Published only"));
    QWidget* group = container(hstack{kRadioGap}, {newest, published});
    // The row widget is the parent of the button group, so the group is deleted together with the
    // row and a.versions must not be used after that.
    a.versions = new QButtonGroup(group);
    a.versions->setExclusive(true);
    for (QRadioButton* option : {newest, published}) {
        option->setAccessibleName(option->text());
        option->setAccessibleDescription(QStringLiteral("Version"));
        a.versions->addButton(option);
    }
    return group;
}

// Fills the members that whatToFetch places in rows, so it has to run before it. The version
// buttons, the SKU entry and the two folder boxes are made in buildForm instead.
void createWidgets(app& a) {
    a.year = newSelect(QStringLiteral("Year"), yearTexts());
    app* record = &a;
    // The callback keeps a plain pointer to the app, so the app must outlive every change the
    // picker can still report.
    a.brands = newBrandPicker(a.win, [record] { record->refreshProductTypes(); });
    a.product =
        newSelect(QStringLiteral("Product type"), {qs(worker::ProductTypeLabel(worker::kLuminaires))});
    // Appends one box per catalogue row in table order, so position i in a.categories belongs to
    // worker::Categories[i]. The list is not cleared first; a second call would double the boxes.
    for (const worker::Choice& row : worker::Categories)
        a.categories.append(newCheck(qs(row.Label), QStringLiteral("Categories")));
    // Names the same five formats as kFileTypeTip; when the set changes, both texts have to
    // follow.
    a.formatTag = newText(QStringLiteral("TIFF, JPEG, PNG, AVIF, WebP"),
                          QStringLiteral("pixhaul-muted"), QStringLiteral("helperText"));
    // A click on the tag is a click on the select box under it.
    a.formatTag->setAttribute(Qt::WA_TransparentForMouseEvents);
    a.format = newSelect(QStringLiteral("File type"), formatLabels());
}

// Takes the File type cell ready made, since buildForm has to combine the select box and its tag
// first. The other widgets come from createWidgets.
QWidget* whatToFetch(app& a, QWidget* fileTypeCell) {
    // A list of QCheckBox pointers does not convert to a list of QWidget pointers, so the range
    // constructor copies it with each pointer upcast.
    QWidget* grid = container(gridLayout{3, kOptionHeight, 16, 4},
                              QList<QWidget*>(a.categories.begin(), a.categories.end()));
    return container(vstack{kSectionGap},
                     {
                         heading(QStringLiteral("What to fetch")),
                         row(a.labelCell(QStringLiteral("Year")), field(a.year)),
                         row(a.labelCell(QStringLiteral("Brand")), field(a.brands->field)),
                         row(a.labelCell(QStringLiteral("Product type")), field(a.product)),
                         row(a.labelCell(QStringLiteral("Categories"),
                                         a.info(QStringLiteral("Categories"), kCategoriesTip)),
                             grid),
                         row(a.labelCell(QStringLiteral("File type"),
                                         a.info(QStringLiteral("File type"), kFileTypeTip)),
                             field(fileTypeCell)),
                     });
}

QWidget* skuColumn(app& a) {
    QWidget* entry = stack({a.sku});
    // The theme is set on a wrapper around the entry alone, which keeps the family box and its
    // info icon outside the override.
    setThemeOverride(entry, entryTheme());
    QWidget* familyLine = container(
        hstack{2},
        {a.family, a.info(QStringLiteral("Group the family in its own folder"), kFamilyTip)});
    return container(vstack{6},
                     {fixed(0, kLineHeight, {entry}), fixed(0, kOptionHeight, {familyLine})});
}

// Expects a.sku, a.family and a.flatten to exist already, and receives the version buttons as one
// finished widget.
QWidget* options(app& a, QWidget* versions) {
    return container(
        vstack{kSectionGap},
        {
            heading(QStringLiteral("Options")),
            row(a.labelCell(QStringLiteral("Version"),
                            a.info(QStringLiteral("Version"), kVersionTip)),
                fixed(0, kLineHeight, {container(hstack{0}, {versions})})),
            row(a.labelCell(QStringLiteral("SKU family"),
                            a.info(QStringLiteral("SKU family"), kSkuTip)),
                skuColumn(a)),
            row(a.labelCell(QStringLiteral("Folders"),
                            a.info(QStringLiteral("One folder per category"), kFoldersTip)),
                fixed(0, kLineHeight, {container(hstack{0}, {a.flatten})})),
        });
}

}  // namespace

QWidget* app::labelCell(const QString& label, QWidget* tip) {
    themedText* text = newText(label, QStringLiteral("foreground"), QStringLiteral("text"));
    // Recording the text is what lets setFormEnabled grey it out later. A label made directly with
    // newText would keep its colour while the form is disabled.
    formLabels.append(text);
    QList<QWidget*> parts{text};
    // Rows without an info icon, such as Year and Brand, pass no tip and get a cell with just the
    // text.
    if (tip != nullptr) parts.append(tip);
    return container(hstack{kLabelGap}, parts);
}

// Uses the hover member as it is at the time of the call, so it has to be set before buildForm
// makes the rows.
hoverTip* app::info(const QString& title, const QString& text) {
    return newInfoIcon(hover, title, text);
}

// Works in a fixed order: widgets first, then the rows that hold them, then keyboard order,
// callbacks and defaults. Each stage uses members filled by the one before it.
QWidget* app::buildForm() {
    createWidgets(*this);
    // A local copy of the member pointer lets the lambda below capture the box itself rather than
    // the whole app.
    QComboBox* select = format;
    QWidget* fileTypeCell =
        selectTag([select] { return select->currentText(); }, format, formatTag);
    QWidget* versionsGroup = newVersions(*this);
    // The entry and both boxes have to be made before the sections, because skuColumn and options
    // read these members while building their rows.
    sku = new QLineEdit;
    sku->setPlaceholderText(QStringLiteral("Optional, for example tq318"));
    sku->setAccessibleName(QStringLiteral("SKU family"));
    family = newCheck(QStringLiteral("Group the family in its own folder"),
                      QStringLiteral("SKU family"));
    flatten = newCheck(QStringLiteral("One folder per category"), QStringLiteral("Folders"));

    QWidget* sections = container(
        vstack{kSectionsGap}, {whatToFetch(*this, fileTypeCell), options(*this, versionsGroup)});
    QWidget* root = inset(24, 32, 24, 32, sections);
    orderFormFocus(*this);
    // Callbacks are connected before the defaults are selected, so that choosing a default
    // triggers the same updates as a choice by the user. Swapped, the first selections would go
    // unnoticed.
    wireFormCallbacks(*this);
    selectFormDefaults(*this);
    openBrandsForScreenshot(*this);
    return root;
}

}  // namespace pixhaul::ui
