// Building the selection form: its widgets, its two sections of labelled rows and its
// default choices.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QWidget>
#include <chrono>
#include <utility>

#include "ui/brands/brand_picker.h"
#include "ui/form/form_view.h"
#include "ui/hover/hover_tip.h"
#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/select_access.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/wheel_pass.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {

namespace {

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

// The SKU column stacks a kLineHeight box over a kOptionHeight one with a gap of 6, which makes 40
// + 6 + 32 = 78 in height.
constexpr float kSectionGap = 12;
constexpr float kSectionsGap = 28;
constexpr float kLineHeight = 40;
constexpr float kOptionHeight = 32;
constexpr float kRadioGap = 24;
constexpr float kLabelGap = 6;

// A select box showing `placeholder` until something is chosen. Adding the first option
// would select it at once; the form's defaults are chosen later, the normal way.
QComboBox* newSelect(const QString& accessibleName, const QStringList& options) {
    installSelectAccessibility();  // screen readers hear the row's label and the choice
    auto* select = new QComboBox;
    // The styled delegate draws the open list's rows by the style sheet (their height, their
    // text lined up with the field's); the style's own menu rows would ignore it.
    select->setItemDelegate(new QStyledItemDelegate(select));
    select->setAccessibleName(accessibleName);
    select->setPlaceholderText(kPlaceholder);
    select->addItems(options);
    // Has to follow addItems, which makes Qt select the first row of a box that had none; index -1
    // brings the placeholder back. Nothing is connected yet, so neither change reaches the hooks.
    select->setCurrentIndex(-1);
    passWheelToPage(select);
    return select;
}

// The row's label goes into the description, because the box's own text does not tell a screen
// reader which row it belongs to.
QCheckBox* newCheck(const QString& text, const QString& rowLabel) {
    auto* check = new QCheckBox(text);
    check->setAccessibleName(text);
    check->setAccessibleDescription(rowLabel);
    return check;
}

// The date comes from buildForm's caller, not the clock. selectDefaults looks up its default year
// with the same date, so the list and the default agree.
QStringList yearTexts(std::chrono::system_clock::time_point today) {
    QStringList years;
    for (const std::string& y : worker::Years(today)) years << QString::fromStdString(y);
    return years;
}

// Rows keep the order of worker::Formats, and selectDefaults picks index 0, so the table's first
// entry is the default file type.
QStringList formatLabels() {
    QStringList labels;
    for (const worker::Choice& row : worker::Formats) labels << QString::fromStdString(row.Label);
    return labels;
}

}  // namespace

// Also records the label in formLabels. The rows are built inside braced lists, which C++
// evaluates from left to right, so the labels are stored in the order the rows are shown. Without
// a tip the cell holds the text alone.
QWidget* FormView::labelCell(const QString& label, QWidget* tip) {
    themedText* text = newText(label, QStringLiteral("foreground"), QStringLiteral("text"));
    formLabels.append(text);
    QList<QWidget*> parts{text};
    if (tip != nullptr) parts.append(tip);
    return container(hstack{kLabelGap}, parts);
}

// Files each tip under its row name, because the order of the calls is not fixed: for the SKU row,
// both arguments of row() make a tip, and C++ does not say which argument is evaluated first. The
// key is `row`, not `title`: the Folders tip is titled "One folder per category" but found under
// "Folders". A name must be unique and match buildForm's list exactly, or its tip drops out of the
// Tab order.
hoverTip* FormView::info(const QString& title, const QString& text, const QString& row) {
    hoverTip* tip = newInfoIcon(hover_, title, text, nullptr, row);
    infoByRow_.insert(row, tip);
    return tip;
}

// Makes the controls that need the catalog or the hooks; the section builders place them later.
// today_ and hooks_ must be set before the call, since the year list and the brand picker read
// them here.
void FormView::createWidgets(QWidget* window) {
    year = newSelect(QStringLiteral("Year"), yearTexts(today_));
    brands = newBrandPicker(window, hooks_.brandsChanged);
    product = newSelect(QStringLiteral("Product type"),
                        {QString::fromStdString(worker::ProductTypeLabel(worker::kLuminaires))});
    // The boxes are stored in catalog order, which whatToFetch then uses for the grid and
    // focusChain for the Tab order.
    for (const worker::Choice& row : worker::Categories)
        categories.append(
            newCheck(QString::fromStdString(row.Label), QStringLiteral("Categories")));
    formatTag = newText(QStringLiteral("TIFF, JPEG, PNG, AVIF, WebP"),
                        QStringLiteral("pixhaul-muted"), QStringLiteral("helperText"));
    // A click on the tag is a click on the select box under it.
    formatTag->setAttribute(Qt::WA_TransparentForMouseEvents);
    format = newSelect(QStringLiteral("File type"), formatLabels());
}

// "Newest version" and "Published only" side by side; one of them is always chosen once
// the defaults are in.
QWidget* FormView::newVersions() {
    auto* newest = new QRadioButton(QStringLiteral("Newest version"));
    auto* published = new QRadioButton(kPublishedOnly);
    QWidget* group = container(hstack{kRadioGap}, {newest, published});
    versions = new QButtonGroup(group);
    versions->setExclusive(true);
    // The order of adding matters: selectDefaults ticks the first button of the group, so newest
    // has to come before published.
    for (QRadioButton* option : {newest, published}) {
        option->setAccessibleName(option->text());
        option->setAccessibleDescription(QStringLiteral("Version"));
        versions->addButton(option);
    }
    return group;
}

// Only arranges what exists already: categories must be filled by now, or the grid would come out
// empty. The file type cell is passed in because buildForm has joined the select box and its tag
// into one widget.
QWidget* FormView::whatToFetch(QWidget* fileTypeCell) {
    // Each box in a row of its own, so it is as wide as its text and its focus ring hugs it
    // instead of spanning the whole grid cell.
    QList<QWidget*> cells;
    for (QCheckBox* check : categories) cells << container(hstack{0}, {check});
    QWidget* grid = container(gridLayout{3, kOptionHeight, 16, 4}, cells);
    return container(vstack{kSectionGap},
                     {
                         heading(QStringLiteral("What to fetch")),
                         row(labelCell(QStringLiteral("Year")), field(year)),
                         row(labelCell(QStringLiteral("Brand")), field(brands->field)),
                         row(labelCell(QStringLiteral("Product type")), field(product)),
                         row(labelCell(QStringLiteral("Categories"),
                                       info(QStringLiteral("Categories"), kCategoriesTip,
                                            QStringLiteral("Categories"))),
                             grid),
                         row(labelCell(QStringLiteral("File type"),
                                       info(QStringLiteral("File type"), kFileTypeTip,
                                            QStringLiteral("File type"))),
                             field(fileTypeCell)),
                     });
}

// Two lines in one form row: the SKU entry and the check box that groups its family. sku and
// family must exist before the call. The entry sits in a stack of its own so that the entry theme
// is set on that wrapper alone and not on the check box line.
QWidget* FormView::skuColumn() {
    QWidget* entry = stack({sku});
    setThemeOverride(entry, entryTheme());
    QWidget* familyLine = container(
        hstack{2}, {family, info(QStringLiteral("Group the family in its own folder"), kFamilyTip,
                                 QStringLiteral("Group the family in its own folder"))});
    return container(vstack{6},
                     {fixed(0, kLineHeight, {entry}), fixed(0, kOptionHeight, {familyLine})});
}

// The radio buttons and the folders box each sit in an hstack inside their fixed-height line, so
// they keep their own width, as the category boxes do. flatten must exist before the call.
QWidget* FormView::options(QWidget* versionsGroup) {
    return container(
        vstack{kSectionGap},
        {
            heading(QStringLiteral("Options")),
            row(labelCell(QStringLiteral("Version"),
                          info(QStringLiteral("Version"), kVersionTip, QStringLiteral("Version"))),
                fixed(0, kLineHeight, {container(hstack{0}, {versionsGroup})})),
            row(labelCell(QStringLiteral("SKU family"), info(QStringLiteral("SKU family"), kSkuTip,
                                                             QStringLiteral("SKU family"))),
                skuColumn()),
            row(labelCell(QStringLiteral("Folders"), info(QStringLiteral("One folder per category"),
                                                          kFoldersTip, QStringLiteral("Folders"))),
                fixed(0, kLineHeight, {container(hstack{0}, {flatten})})),
        });
}

// The order of the steps matters: the arguments are stored before createWidgets reads them, every
// control exists before the section builders place it, and the tips are gathered only after those
// builders have made them. Call it once per view, since categories, formLabels and infoTips are
// appended to and never cleared here.
QWidget* FormView::buildForm(QWidget* window, hoverLayer* hover, FormHooks hooks,
                             std::chrono::system_clock::time_point today) {
    hover_ = hover;
    today_ = today;
    hooks_ = std::move(hooks);
    createWidgets(window);
    QComboBox* select = format;
    // The text is read anew at each call, so the tag's cell works from the current choice. The
    // lambda holds the select box's pointer and not the view's.
    QWidget* fileTypeCell =
        selectTag([select] { return select->currentText(); }, format, formatTag);
    QWidget* versionsGroup = newVersions();
    sku = new QLineEdit;
    sku->setPlaceholderText(QStringLiteral("Optional, for example tq318"));
    sku->setAccessibleName(QStringLiteral("SKU family"));
    family = newCheck(QStringLiteral("Group the family in its own folder"),
                      QStringLiteral("SKU family"));
    flatten = newCheck(QStringLiteral("One folder per category"), QStringLiteral("Folders"));

    QWidget* sections =
        container(vstack{kSectionsGap}, {whatToFetch(fileTypeCell), options(versionsGroup)});
    QWidget* root = inset(24, 32, 24, 32, sections);
    // In the rows' order, whatever order the builders made them in.
    for (const char* row : {"Categories", "File type", "Version", "SKU family",
                            "Group the family in its own folder", "Folders"})
        infoTips.append(infoByRow_.value(QString::fromLatin1(row)));
    // Needs the finished infoTips, because focusChain takes them by position: 0 follows the
    // categories and 5 comes last, after flatten. It also needs the sections joined under root, as
    // Qt sets a Tab order only between widgets of the same window.
    orderFocus();
    wireCallbacks();
    // Comes after wireCallbacks so that the defaults run through the same callbacks as a user's
    // choice; that is how formatChanged sets the tag's first visibility. The hooks are therefore
    // called before buildForm returns, and must cope with a form that its caller does not have
    // yet.
    selectDefaults();
    return root;
}

}  // namespace pixhaul::ui
