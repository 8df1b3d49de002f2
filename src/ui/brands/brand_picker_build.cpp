// Building the brand picker: the field, the grouped check boxes and the pop-up card.
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/brands/brand_picker.h"
#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/ghost.h"
#include "ui/widgets/return_press.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {

namespace {

// Same value as the constant of this name in brand_popup.cpp, which keeps the scrolled list at
// least three rows high (3 * 32 = 96); change both together.
constexpr float kRowHeight = 32;
constexpr float kChildIndent = 28;
constexpr int kBodyGap = 6;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QCheckBox* newCheck(const QString& text) {
    auto* check = new QCheckBox(text);
    check->setAccessibleName(text);
    // Set outright because a button's default focus policy comes from the style, while open() and
    // Tab need every box to take keyboard focus.
    check->setFocusPolicy(Qt::StrongFocus);
    return check;
}

// A check box with a small object at its right end, in a row of the pop-up.
QWidget* brandRow(QCheckBox* check, QWidget* trailing, float indent) {
    QWidget* line = container(trailingLayout{}, {check, trailing});
    return inset(0, 0, 0, indent, fixed(0, kRowHeight, {line}));
}

}  // namespace

// The field starts with no parent and no tap handler: newBrandPicker sets the handler, and the
// destructor deletes the field if it still has no parent. fieldGuard_ is declared after field, so
// field is already set when the guard copies it.
brandPicker::brandPicker(QObject* owner, std::function<void()> onChange)
    : QObject(owner),
      field(newBrandSelect(QStringLiteral("Select brands"), {})),
      onChange(std::move(onChange)),
      fieldGuard_(field) {
    installReturnPress();  // Return presses Clear and Done as Space does
}

QWidget* brandPicker::newChild(const std::string& folder, const std::string& label, float indent) {
    QCheckBox* check = newCheck(qs(label));
    // toggled also fires when the program sets the box, which is why changedByUser returns early
    // while syncing is set. The folder is captured by value since the handler outlives this call's
    // arguments.
    connect(check, &QCheckBox::toggled, this,
            [this, folder](bool on) { changedByUser(folder, on); });
    themedText* tag =
        newText(QStringLiteral("Empty"), QStringLiteral("pixhaul-faint"), QStringLiteral("text"));
    tag->hide();
    // Both maps are keyed by folder alone, so a folder must occur once in the whole table; a
    // repeat would replace the earlier box here and refreshLabels would no longer reach it.
    checks[folder] = check;
    tags[folder] = tag;
    focusOrder_.push_back(check);
    return brandRow(check, tag, indent);
}

// Run once per picker, before the first refreshLabels: it appends to parents and focusOrder_, so a
// second run would list every box twice.
QWidget* brandPicker::buildPopupContent() {
    // Labelled groups first, then one block for all single brands, whatever their places in
    // the table; widgets are made in that display order so Tab follows it.
    QList<QWidget*> blocks;
    for (const worker::BrandGroup& group : worker::BrandGroups) {
        if (group.Label.empty()) continue;
        themedText* count =
            newText(QString(), QStringLiteral("pixhaul-muted"), QStringLiteral("text"));
        QCheckBox* check = newCheck(qs(group.Label));
        // The handler and the parents entry refer to the table's own group, so the table must stay
        // in place as long as the picker lives.
        connect(check, &QCheckBox::toggled, this,
                [this, &group](bool on) { parentChanged(group, on); });
        parents.push_back(brandParent{&group, check, count});
        focusOrder_.push_back(check);
        setThemeOverride(check, boldTheme());

        QList<QWidget*> block{brandRow(check, count, 0)};
        for (const worker::Brand& brand : group.Brands)
            block << newChild(brand.Folder, brand.Label, kChildIndent);
        blocks << container(vstack{0}, block);
    }
    QList<QWidget*> singles;
    for (const worker::BrandGroup& group : worker::BrandGroups) {
        if (!group.Label.empty()) continue;
        for (const worker::Brand& brand : group.Brands)
            singles << newChild(brand.Folder, brand.Label, 0);
    }
    if (!singles.isEmpty()) blocks << container(vstack{0}, singles);

    QList<QWidget*> list;
    // Lines go only between blocks: three blocks give five entries, with none at the top or
    // bottom.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i > 0) list << inset(4, 0, 4, 0, separatorLine());
        list << blocks[i];
    }
    QWidget* groupList = container(vstack{0}, list);

    auto* clearBtn = new QPushButton(QStringLiteral("Clear"));
    setButtonImportance(clearBtn, Importance::Low);
    connect(clearBtn, &QPushButton::clicked, this, [this] { clear(); });
    auto* doneBtn = new QPushButton(QStringLiteral("Done"));
    setButtonImportance(doneBtn, Importance::High);
    // popup is still null while this runs; the handler reads the member when clicked, after
    // newBrandPicker has set it.
    connect(doneBtn, &QPushButton::clicked, this, [this] { popup->hide(); });
    QWidget* buttons = container(edgesLayout{0, 44}, {fixed(0, kRowHeight, {ghost(clearBtn)}),
                                                      fixed(96, kRowHeight, {doneBtn})});

    // The list takes whatever height the pop-up has left once the buttons are in, and
    // scrolls when that is less than it needs.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBodyGap);
    // naturalHeight looks this list up by type to add the height that scrolling hides, so keep it
    // the only scroll area in the content.
    column->addWidget(scrollingList(groupList), 1);
    column->addWidget(separatorLine());
    column->addWidget(buttons);
    themedRect* card =
        newRect(QStringLiteral("overlayBackground"), QStringLiteral("pixhaul-line"), 10);
    return stack({card, inset(8, 8, 8, 8, body)});
}

brandPicker* newBrandPicker(QWidget* windowCanvas, std::function<void()> onChange) {
    auto* picker = new brandPicker(windowCanvas, std::move(onChange));
    // The field may outlive the picker once a form has taken it; with the guarded pointer a late
    // tap does nothing.
    QPointer<brandPicker> alive(picker);
    picker->field->onTap = [alive] {
        if (alive) alive->open();
    };
    picker->field->setAccessibleName(QStringLiteral("Brand"));

    QWidget* content = picker->buildPopupContent();
    picker->popup = new BrandPopup(windowCanvas ? windowCanvas->window() : nullptr, content);
    picker->popup->setAccessibleName(QStringLiteral("Brands"));
    // The window may delete its pop-up before the picker goes; the guard is then null and the
    // destructor's delete has no effect.
    picker->popupGuard_ = picker->popup;
    picker->popup->field = picker->field;
    picker->field->popup = picker->popup;
    // Fills the count tags, blank until now: with nothing chosen or missing, a group of five reads
    // "0 of 5". onChange does not run.
    picker->refreshLabels();
    return picker;
}

}  // namespace pixhaul::ui
