// The brand picker on the offscreen platform: selection and availability cases, the group
// toggles, the field text, opening and closing the pop-up, and that changes the program makes
// never reach the change callback.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "ui/brands/brand_picker.h"
#include "ui/brands/brand_popup.h"
#include "ui/brands/brand_select.h"
#include "ui/brands/brand_text.h"
#include "ui/brands/popup_place.h"
#include "ui/theme/theme.h"
#include "ui/widgets/ghost.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

using Folders = std::vector<std::string>;

// Builds an availability predicate from the brands that are missing: it returns true for a folder
// that is not in `gone`. With {"halvey"}, "halvey" gives false and "lumora" true. The set is
// captured by value, so the predicate stays valid after the caller's set is gone.
std::function<bool(const std::string&)> missingOnly(std::set<std::string> gone) {
    return [gone](const std::string& folder) { return !gone.contains(folder); };
}

// A picker in a plain window, with the real pop-up and a counter in place of the program's change
// handler. Tests tick boxes as a user would, or call the picker as the program would, and compare
// `changes` to tell the two apart. The helpers look groups up by label and buttons by text.
class BrandPickerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(700, 800);
        // The callback captures the fixture, so the window has to go before the fixture does;
        // TearDown sees to that.
        picker = newBrandPicker(window.get(), [this] { ++changes; });
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(picker->field);
        outside = new QWidget;
        // A tall neighbour below the field gives the tests a place to click beside the open
        // pop-up.
        outside->setMinimumHeight(700);
        layout->addWidget(outside);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override { window.reset(); }

    // A user's tap on a brand's check box.
    void tap(const std::string& folder) { picker->checks.at(folder)->click(); }

    // Throws on an unknown label, so that a typing error ends the test with a message instead of a
    // bad reference.
    const brandParent& parent(const std::string& label) {
        for (const brandParent& p : picker->parents)
            if (p.group->Label == label) return p;
        throw std::runtime_error("no group " + label);
    }

    // Returns null if no button of the pop-up has this text; the callers use the result unchecked.
    QPushButton* button(const QString& text) {
        for (QPushButton* b : picker->popup->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    QWidget* outside = nullptr;
    brandPicker* picker = nullptr;
    int changes = 0;
};

// The darkest pixel inside the field's border, in its text half (the arrow sits at the
// right end).
QColor darkestText(QWidget* field) {
    // Works on the painted picture, because the colour the placeholder really gets is not
    // something the widget could be asked for here.
    const QImage image = field->grab().toImage();
    constexpr int kInside = 4;  // past the border and the focus ring
    // White is the start value, so an area with nothing darker in it gives white.
    QColor darkest = Qt::white;
    for (int y = kInside; y < image.height() - kInside; ++y)
        for (int x = kInside; x < image.width() / 2; ++x)
            if (image.pixelColor(x, y).lightness() < darkest.lightness())
                darkest = image.pixelColor(x, y);
    return darkest;
}

TEST_F(BrandPickerTest, PlaceholderIsGreyedWithTheField) {
    // The light variant is forced because the search takes the darkest pixel for text, which holds
    // only for dark text on a light ground.
    setVariantOverride(Variant::Light);
    refreshTheme();
    const int placeholder = themeColor(picker->field, QStringLiteral("placeholder")).lightness();
    const int disabled = themeColor(picker->field, QStringLiteral("disabled")).lightness();
    // The two colours must lie more than 40 apart in lightness. With tolerances of 10 on either
    // side, a placeholder of 100 allows up to 110 and a disabled colour of at least 141 allows
    // down to 131, so no pixel can pass for both.
    ASSERT_LT(placeholder + 40, disabled);
    EXPECT_LE(darkestText(picker->field).lightness(), placeholder + 10);
    picker->setEnabled(false);
    EXPECT_GE(darkestText(picker->field).lightness(), disabled - 10);
    picker->setEnabled(true);
    EXPECT_LE(darkestText(picker->field).lightness(), placeholder + 10);
    // The variant applies to the whole application, so it is handed back for the tests that
    // follow.
    setVariantOverride(std::nullopt);
    refreshTheme();
}

TEST_F(BrandPickerTest, StartsEmptyWithFullCountsAndPlaceholder) {
    EXPECT_EQ(picker->field->currentIndex(), -1);
    EXPECT_EQ(picker->field->placeholderText(), QStringLiteral("Select brands"));
    EXPECT_EQ(picker->field->accessibleName(), QStringLiteral("Brand"));
    EXPECT_TRUE(picker->folders().empty());
    EXPECT_TRUE(picker->labels().empty());
    ASSERT_EQ(picker->parents.size(), 2u);
    EXPECT_EQ(parent("Tavor").count->text(), QStringLiteral("0 of 5"));
    EXPECT_EQ(parent("Verenne").count->text(), QStringLiteral("0 of 3"));
    for (const brandParent& p : picker->parents) {
        EXPECT_TRUE(p.check->isEnabled());
        EXPECT_FALSE(p.check->isChecked());
        EXPECT_EQ(p.check->accessibleName(), p.check->text());
    }
    // Five boxes in Tavor, three in Verenne and four brands without a group; the parents' own
    // boxes are not in this map.
    EXPECT_EQ(picker->checks.size(), 12u);
    for (const auto& [folder, check] : picker->checks) {
        SCOPED_TRACE(folder);
        // `isHidden()` tells whether the tag itself was hidden. `isVisible()` would be false for
        // it in any case while the pop-up is closed.
        EXPECT_TRUE(picker->tags.at(folder)->isHidden());
        EXPECT_EQ(check->accessibleName(), check->text());
    }
}

// What a group's row should show: the text of its count, and whether its box is enabled and
// ticked.
struct GroupState {
    QString count;
    bool enabled;
    bool checked;
};

// One run through the picker: the user's ticks, then a series of availability changes, then the
// expected selection and group rows.
struct AvailabilityCase {
    const char* name;
    Folders ticked;  // by the user, before any availability
    // The steps are applied in order and the result is compared after the last one. An empty set
    // would mean a predicate that finds everything available, while nullopt stands for no
    // predicate at all.
    std::vector<std::optional<std::set<std::string>>> steps;  // missing sets; nullopt: none
    Folders folders;                                          // selection afterwards
    GroupState tavor;
    GroupState verenne;
};

TEST_F(BrandPickerTest, AvailabilityAndSelectionCases) {
    // The counts follow from the groups' sizes. In the first case Tavor has five brands and one is
    // missing, so the chosen one shows as "1 of 4". In the second the three Verenne brands are
    // gone and the row reads "Empty" with its box disabled. The fifth case expects the brands in
    // the picker's order, not in the order they were ticked.
    const AvailabilityCase cases[] = {
        {"some of a group missing",
         {"tavor_studio"},
         {std::set<std::string>{"tavor_chroma"}},
         {"tavor_studio"},
         {"1 of 4", true, false},
         {"0 of 3", true, false}},
        {"a whole group missing",
         {"tavor_select"},
         {std::set<std::string>{"verenne_solace", "verenne_heritage", "verenne_eterna"}},
         {"tavor_select"},
         {"1 of 5", true, false},
         {"Empty", false, false}},
        {"a chosen brand that goes missing is dropped",
         {"verenne_solace", "tavor_select"},
         {std::set<std::string>{"verenne_solace"}},
         {"tavor_select"},
         {"1 of 5", true, false},
         {"0 of 2", true, false}},
        {"it is chosen again once available again",
         {"verenne_solace", "quellis"},
         {std::set<std::string>{"verenne_solace"}, std::nullopt},
         {"verenne_solace", "quellis"},
         {"0 of 5", true, false},
         {"1 of 3", true, false}},
        {"through a year that lacks it and one that has it",
         {"verenne_solace", "tavor_studio"},
         {std::set<std::string>{"verenne_solace", "tavor_studio"},
          std::set<std::string>{"tavor_chroma"}},
         {"tavor_studio", "verenne_solace"},
         {"1 of 4", true, false},
         {"1 of 3", true, false}},
        {"every remaining brand chosen ticks the parent",
         {"tavor_studio", "tavor_select", "tavor_outdoor", "tavor_project"},
         {std::set<std::string>{"tavor_chroma"}},
         {"tavor_studio", "tavor_select", "tavor_outdoor", "tavor_project"},
         {"4 of 4", true, true},
         {"0 of 3", true, false}},
        {"no predicate keeps the selection",
         {"verenne_eterna", "halvey"},
         {std::nullopt},
         {"verenne_eterna", "halvey"},
         {"0 of 5", true, false},
         {"1 of 3", true, false}},
    };
    for (const AvailabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Availability is restored before the selection is cleared. A brand dropped as missing
        // comes back once it is available, so in the other order it could return after the
        // clearing and leak into the next case.
        picker->setAvailability({});
        picker->clear();
        for (const std::string& folder : c.ticked) tap(folder);
        // Read after `clear()` and the taps, which run the callback themselves; from here on the
        // number must stand still.
        const int userChanges = changes;
        std::set<std::string> lastMissing;
        for (const auto& step : c.steps) {
            // A step without a set passes a null function. The missing set kept for the checks
            // below is then empty, so they expect each box to be enabled.
            picker->setAvailability(step ? missingOnly(*step) : nullptr);
            lastMissing = step.value_or(std::set<std::string>{});
        }
        EXPECT_EQ(changes, userChanges) << "availability must not run the change callback";
        EXPECT_EQ(picker->folders(), c.folders);

        const std::set<std::string> chosen(c.folders.begin(), c.folders.end());
        for (const auto& [folder, check] : picker->checks) {
            SCOPED_TRACE(folder);
            const bool gone = lastMissing.contains(folder);
            // The same fact has to show in three places: the picker's own answer, the disabled box
            // and the visible tag. A missing brand must also be unticked, even if the user had
            // chosen it.
            EXPECT_EQ(picker->isMissing(folder), gone);
            EXPECT_EQ(check->isEnabled(), !gone);
            EXPECT_EQ(picker->tags.at(folder)->isHidden(), !gone);
            EXPECT_EQ(check->isChecked(), chosen.contains(folder));
        }
        const std::pair<const char*, GroupState> groups[] = {{"Tavor", c.tavor},
                                                             {"Verenne", c.verenne}};
        for (const auto& [label, want] : groups) {
            SCOPED_TRACE(label);
            EXPECT_EQ(parent(label).count->text(), want.count);
            EXPECT_EQ(parent(label).check->isEnabled(), want.enabled);
            EXPECT_EQ(parent(label).check->isChecked(), want.checked);
        }
    }
}

TEST_F(BrandPickerTest, ParentSelectsAvailableBrandsAndSkipsMissingOnes) {
    picker->setAvailability(missingOnly({"tavor_outdoor"}));
    tap("tavor_studio");  // partly chosen: the parent is unticked
    EXPECT_FALSE(parent("Tavor").check->isChecked());
    // Drops the change from the tap above, so that the numbers below count clicks on the parent
    // alone.
    changes = 0;

    // The click on an unticked parent fills up the group: three brands join the one already chosen
    // and the missing one is left out, so 4 of the 4 available are chosen. However many brands it
    // moves, the click counts as one change.
    parent("Tavor").check->click();
    EXPECT_EQ(picker->folders(),
              (Folders{"tavor_studio", "tavor_select", "tavor_project", "tavor_chroma"}));
    EXPECT_FALSE(picker->checks.at("tavor_outdoor")->isChecked());
    EXPECT_TRUE(parent("Tavor").check->isChecked());
    EXPECT_EQ(parent("Tavor").count->text(), QStringLiteral("4 of 4"));
    EXPECT_EQ(changes, 1);

    // With the available brands all chosen the parent is ticked, and a click on it now empties the
    // group.
    parent("Tavor").check->click();
    EXPECT_TRUE(picker->folders().empty());
    EXPECT_EQ(parent("Tavor").count->text(), QStringLiteral("0 of 4"));
    EXPECT_EQ(changes, 2);
}

TEST_F(BrandPickerTest, LastBrandTicksParentAndAnyUntickUnticksIt) {
    tap("verenne_solace");
    tap("verenne_heritage");
    EXPECT_FALSE(parent("Verenne").check->isChecked());
    tap("verenne_eterna");
    EXPECT_TRUE(parent("Verenne").check->isChecked());
    EXPECT_EQ(parent("Verenne").count->text(), QStringLiteral("3 of 3"));
    tap("verenne_heritage");
    EXPECT_FALSE(parent("Verenne").check->isChecked());
    EXPECT_EQ(picker->folders(), (Folders{"verenne_solace", "verenne_eterna"}));
    // Three ticks and one untick. That the parent ticked and unticked itself along the way adds
    // nothing.
    EXPECT_EQ(changes, 4);
}

TEST_F(BrandPickerTest, LabelsAndFieldTextFollowTableOrderWithGroupNames) {
    // Tapped in the reverse of the expected order, so that a list kept in tapping order would
    // fail.
    tap("quellis");
    tap("verenne_solace");
    tap("tavor_studio");
    EXPECT_EQ(picker->folders(), (Folders{"tavor_studio", "verenne_solace", "quellis"}));
    // "Solace" gets its group's name in front, whereas Quellis has no group and stays as it is.
    EXPECT_EQ(picker->labels(), (Folders{"Tavor Studio", "Verenne Solace", "Quellis"}));
    EXPECT_EQ(picker->field->currentText(),
              QStringLiteral("Tavor Studio, Verenne Solace, Quellis"));
    // The combo box holds a single entry, the joined text; the choices themselves are in the
    // pop-up.
    EXPECT_EQ(picker->field->count(), 1);
}

// The field holds every chosen brand and cuts what it shows only where its text area ends,
// whatever the number of characters.
TEST_F(BrandPickerTest, FieldTextIsCutOnlyWhereTheFieldIsFull) {
    for (const auto& [folder, check] : picker->checks)
        if (check->isEnabled() && !check->isChecked()) tap(folder);
    QStringList labels;
    for (const std::string& label : picker->labels()) labels << QString::fromStdString(label);
    const QString whole = labels.join(QStringLiteral(", "));
    ASSERT_GT(whole.size(), 64);
    EXPECT_EQ(picker->field->currentText(), whole);

    brandSelect* field = picker->field;
    // The part of the field's width that is not text. It is taken once and added to each wanted
    // text width, so that the cases can be stated as room beside the text.
    const int chrome = field->width() - field->textRect().width();  // frame, padding, arrow
    const int needed = field->fontMetrics().horizontalAdvance(whole);
    struct Case {
        const char* name;
        int spare;  // room beside the text, in pixels
        bool cut;
    };
    for (const Case& c : {Case{"wide", 280, false}, Case{"just wide enough", 4, false},
                          Case{"too narrow", -40, true}}) {
        SCOPED_TRACE(c.name);
        // If the text needs 900 pixels and the chrome takes 40, a spare of 4 makes the field 944
        // wide and leaves 904 for the text; a spare of -40 leaves 860 and forces the cut.
        field->setFixedWidth(needed + chrome + c.spare);
        // Confirms that the chrome stayed the same at the new width; otherwise the case would not
        // test the room it names.
        ASSERT_EQ(field->textRect().width(), needed + c.spare);
        const QString shown = field->shownText();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        if (!c.cut) {
            EXPECT_EQ(shown, whole);
        }
    }
}

TEST(BrandTextTest, GroupedLabel) {
    // A label that already starts with its group's name is not given it twice.
    EXPECT_EQ(groupedLabel("Tavor", "Tavor Studio"), "Tavor Studio");
    EXPECT_EQ(groupedLabel("Verenne", "Solace"), "Verenne Solace");
    EXPECT_EQ(groupedLabel("", "Quellis"), "Quellis");
    EXPECT_EQ(groupedLabel("Tavor", "tavor x"), "Tavor tavor x");  // case-sensitive prefix
}

TEST_F(BrandPickerTest, ProgramChangesNeverReachTheCallback) {
    // Selects the whole group through the program's interface, which is what makes the parent tick
    // itself in the refresh.
    for (const char* folder :
         {"tavor_studio", "tavor_select", "tavor_outdoor", "tavor_project", "tavor_chroma"})
        picker->setSelected(folder, true);
    picker->refreshLabels();
    // The refresh ticked five boxes and the parent; none of that is a user's change.
    EXPECT_TRUE(parent("Tavor").check->isChecked());
    EXPECT_TRUE(picker->checks.at("tavor_chroma")->isChecked());
    EXPECT_EQ(changes, 0);

    // One of the five chosen brands goes missing, so four stay selected, again without a call.
    picker->setAvailability(missingOnly({"tavor_chroma"}));
    EXPECT_FALSE(picker->checks.at("tavor_chroma")->isChecked());
    EXPECT_EQ(picker->folders().size(), 4u);
    EXPECT_EQ(changes, 0);
}

TEST_F(BrandPickerTest, MissingBrandCannotBeSelected) {
    picker->setAvailability(missingOnly({"halvey"}));
    // The request is ignored without an error; callers have to ask `isSelected` if they need to
    // know.
    picker->setSelected("halvey", true);
    EXPECT_FALSE(picker->isSelected("halvey"));
}

TEST_F(BrandPickerTest, ClearDeselectsAndAlwaysRunsTheCallback) {
    picker->clear();
    EXPECT_EQ(changes, 1);
    tap("lumora");
    tap("tavor_chroma");
    button(QStringLiteral("Clear"))->click();
    EXPECT_TRUE(picker->folders().empty());
    EXPECT_FALSE(picker->checks.at("lumora")->isChecked());
    EXPECT_EQ(picker->field->currentIndex(), -1);
    // The first `clear()` counted although nothing was selected, then came two taps, then the
    // Clear button as a single change for two brands: 1 + 2 + 1.
    EXPECT_EQ(changes, 4);
}

TEST_F(BrandPickerTest, OpensBelowTheFieldAt420Wide) {
    QTest::mouseClick(picker->field, Qt::LeftButton);
    ASSERT_TRUE(picker->popup->isVisible());
    EXPECT_EQ(picker->popup->width(), 420);
    // The pop-up is a window of its own, so its position is in screen coordinates: the field's
    // left edge, six pixels under its bottom.
    EXPECT_EQ(picker->popup->pos(),
              picker->field->mapToGlobal(QPoint(0, picker->field->height() + 6)));
    EXPECT_EQ(picker->popup->height(), picker->popup->naturalHeight(420));
    EXPECT_GT(picker->popup->height(), 15 * 32);  // every row fits

    button(QStringLiteral("Done"))->click();
    EXPECT_FALSE(picker->popup->isVisible());
}

TEST(PopupPlacement, BelowAboveOrCutToTheLargerSide) {
    const QRect area(0, 0, 1366, 768);
    struct Case {
        const char* name;
        QRect field;
        int wanted;
        QRect expected;
    };
    // The pop-up keeps 6 pixels from the field and 8 from the area's edges. A field at y 100, 40
    // high, gives a top of 146 and 768 - 8 - 146 = 614 pixels of room, the second case. Above a
    // field at 600, a height of 500 starts at 600 - 6 - 500 = 94. Where neither side fits, the
    // larger wins: for a field at 200 that is 514 below against 186 above, for one at 500 it is
    // 486 above against 214 below.
    const Case cases[] = {
        {"fits below", {100, 100, 300, 40}, 500, {100, 146, 420, 500}},
        {"exactly fits below", {100, 100, 300, 40}, 768 - 8 - 146, {100, 146, 420, 614}},
        {"above when below is short", {100, 600, 300, 40}, 500, {100, 94, 420, 500}},
        {"cut below, the larger side", {100, 200, 300, 40}, 700, {100, 246, 420, 514}},
        {"cut above, the larger side", {100, 500, 300, 40}, 700, {100, 8, 420, 486}},
        {"pushed left inside the area", {1200, 100, 150, 40}, 300, {1366 - 8 - 420, 146, 420, 300}},
        {"kept off the left edge", {-50, 100, 150, 40}, 300, {8, 146, 420, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popupPlacement(c.field, 420, c.wanted, area), c.expected);
    }
    // 1920 x 1080 at a scale factor of 1.5 with a 48-unit taskbar: a 1280 x 672 work area.
    EXPECT_EQ(popupPlacement({216, 180, 700, 40}, 420, 660, {0, 0, 1280, 672}),
              QRect(216, 226, 420, 672 - 8 - 226));
    // A work area that does not start at the origin (a second screen, a top panel).
    EXPECT_EQ(popupPlacement({2000, 700, 300, 40}, 420, 300, {1920, 30, 1366, 738}),
              QRect(2000, 394, 420, 300));
}

TEST_F(BrandPickerTest, ReturnOnABoxClosesLikeDoneAndOnAButtonPressesIt) {
    picker->open();
    ASSERT_TRUE(picker->popup->isVisible());
    QCheckBox* box = picker->checks.at("lumora");
    box->setFocus(Qt::TabFocusReason);
    // Space toggles the box, while Return on the same box closes the pop-up and must not toggle it
    // back.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(picker->isSelected("lumora"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(picker->popup->isVisible());
    EXPECT_TRUE(picker->isSelected("lumora"));  // closing keeps the choice

    picker->open();
    QPushButton* clear = button(QStringLiteral("Clear"));
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Return);
    // Waits because a key press on a button may take effect a moment later than the key event
    // itself.
    EXPECT_TRUE(eventually([&] { return !picker->isSelected("lumora"); }));
    EXPECT_TRUE(picker->popup->isVisible());  // Clear leaves the pop-up open
    QPushButton* done = button(QStringLiteral("Done"));
    done->setFocus(Qt::TabFocusReason);
    // `Key_Enter` is the key on the number pad, so it is sent with the keypad modifier, as a real
    // keyboard would.
    QTest::keyClick(done, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(eventually([&] { return !picker->popup->isVisible(); }));
}

TEST_F(BrandPickerTest, FieldLosesItsHoverShadeWhenThePopupCloses) {
    picker->field->setAttribute(Qt::WA_UnderMouse, true);  // the click that opened it
    // The pointer is parked in the window's lower left corner, away from the field, before the
    // pop-up opens. When it closes, the hover flag set by hand above no longer matches the pointer
    // and has to be gone.
    QCursor::setPos(window->mapToGlobal(QPoint(5, window->height() - 5)));
    picker->open();
    picker->popup->hide();
    EXPECT_FALSE(picker->field->testAttribute(Qt::WA_UnderMouse));
}

TEST_F(BrandPickerTest, ScreenReadersHearTheWholeChoiceAsTheFieldsValue) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(picker->field);
    EXPECT_EQ(field->role(), QAccessible::ComboBox);
    EXPECT_EQ(field->text(QAccessible::Name), "Brand");
    // With nothing chosen the value is empty; the placeholder is not read out as if it were a
    // choice.
    EXPECT_EQ(field->text(QAccessible::Value), "");
    tap("tavor_studio");
    EXPECT_EQ(field->text(QAccessible::Value), "Tavor Studio");
    for (const auto& [folder, check] : picker->checks)
        if (!check->isChecked()) tap(folder);
    // Every brand: the value is the whole choice as a sentence, never cut.
    const QString value = field->text(QAccessible::Value);
    EXPECT_GT(value.size(), 64);
    EXPECT_FALSE(value.contains(QChar(0x2026)));
    EXPECT_TRUE(value.contains(QStringLiteral(" and "))) << value.toStdString();
    ASSERT_NE(field->textInterface(), nullptr);
    // Screen readers may ask through the text interface instead of the value, so both have to give
    // the same sentence.
    EXPECT_EQ(field->textInterface()->text(0, field->textInterface()->characterCount()), value);
}

TEST(BrandTextTest, SentenceJoinsWithCommasAndAnd) {
    EXPECT_EQ(brandSentence({}), "");
    EXPECT_EQ(brandSentence({"A"}), "A");
    EXPECT_EQ(brandSentence({"A", "B"}), "A and B");
    // Commas separate the names up to the last pair, which is joined by "and" without a comma
    // before it.
    EXPECT_EQ(brandSentence({"A", "B", "C"}), "A, B and C");
}

TEST_F(BrandPickerTest, KeysThatOpenThePopup) {
    const std::pair<Qt::Key, bool> keys[] = {
        {Qt::Key_Up, true},    {Qt::Key_Down, true}, {Qt::Key_Space, true}, {Qt::Key_Return, true},
        {Qt::Key_Enter, true}, {Qt::Key_A, false},   {Qt::Key_Left, false}, {Qt::Key_F4, false},
    };
    for (const auto& [key, opens] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // The key before may have left the pop-up open, and then this case would prove nothing.
        picker->popup->hide();
        picker->field->setFocus();
        const Qt::KeyboardModifiers mods =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(picker->field, key, mods);
        EXPECT_EQ(picker->popup->isVisible(), opens);
    }
}

TEST_F(BrandPickerTest, DisabledFieldIgnoresTapsAndDisablingHidesThePopup) {
    picker->open();
    ASSERT_TRUE(picker->popup->isVisible());
    picker->setEnabled(false);
    // Disabling the picker also closes a pop-up that is already open, so the choice cannot be
    // changed through it any longer.
    EXPECT_FALSE(picker->popup->isVisible());
    EXPECT_FALSE(picker->field->isEnabled());

    QTest::mouseClick(picker->field, Qt::LeftButton);
    EXPECT_FALSE(picker->popup->isVisible());
    // Opening is refused in `showPopup()` as well, not just because a disabled widget gets no
    // mouse clicks.
    picker->field->showPopup();
    EXPECT_FALSE(picker->popup->isVisible());

    picker->setEnabled(true);
    QTest::mouseClick(picker->field, Qt::LeftButton);
    EXPECT_TRUE(picker->popup->isVisible());
}

TEST_F(BrandPickerTest, EscapeClosesAndTabMovesThroughTheBoxes) {
    QTest::keyClick(picker->field, Qt::Key_Down);
    ASSERT_TRUE(picker->popup->isVisible());
    // Opened by key, the pop-up puts the focus on its first box, the Tavor parent. One Tab then
    // leads to the group's first brand.
    EXPECT_EQ(QApplication::focusWidget(), parent("Tavor").check);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker->checks.at("tavor_studio"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(picker->folders(), Folders{"tavor_studio"});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(picker->popup->isVisible());
}

TEST_F(BrandPickerTest, ClickOutsideCloses) {
    picker->open();
    ASSERT_TRUE(picker->popup->isVisible());
    // The pop-up is 420 wide at the field's left edge in a window 700 wide, so a point near the
    // right edge lies beside it.
    const QPoint away = outside->mapTo(window.get(), QPoint(outside->width() - 5, 5));
    ASSERT_FALSE(picker->popup->geometry().contains(window->mapToGlobal(away)));
    // The click goes to the native window rather than to a widget, so that Qt handles it as it
    // would a real click while a pop-up is open.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, away);
    EXPECT_TRUE(eventually([&] { return !picker->popup->isVisible(); }));
}

// A background task changes the picker only through closures posted to the UI thread, and
// reads the selection from its own thread once the change is made.
TEST_F(BrandPickerTest, BackgroundCallsUpdateMapsAtOnceAndWidgetsOnTheUiThread) {
    tap("open_lines");
    // Starts with the picker locked and one brand chosen, so both of the task's closures have
    // something visible to change.
    picker->setEnabled(false);
    // Written by the task and read here only after `join()`, so it needs no lock.
    Folders seen;
    QObject screen;
    const UiContext ui(&screen);
    // Outlives the task: the UI thread may still be inside set_value when the task wakes.
    std::promise<void> applied;
    std::thread task([&] {
        ui.post([&] {
            picker->setAvailability(missingOnly({"open_lines", "lumora"}));
            applied.set_value();
        });
        // Without this wait the task could read the selection before the UI thread has applied the
        // new availability.
        applied.get_future().wait();
        seen = picker->folders();
        ui.post([&] { picker->setEnabled(true); });
    });
    // This wait runs the event loop, which delivers the posted closure. Calling `join()` first
    // would hang: the task waits for the closure, and the closure waits for this thread.
    EXPECT_TRUE(eventually([&] { return picker->isMissing("lumora"); }));
    task.join();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(picker->isMissing("lumora"));
    // The closure that unlocks the picker may still be queued when the task has ended, so the
    // event loop has to run once more.
    ASSERT_TRUE(eventually(
        [&] { return picker->field->isEnabled() && !picker->checks.at("lumora")->isEnabled(); }));
    EXPECT_FALSE(picker->checks.at("open_lines")->isChecked());
    EXPECT_FALSE(picker->tags.at("open_lines")->isHidden());
    EXPECT_EQ(picker->field->currentIndex(), -1);
    // The tap at the start is the one change; neither the brand's removal nor the unlocking adds
    // to it.
    EXPECT_EQ(changes, 1);
}

TEST(GhostTest, OutlineBehindTheButton) {
    // This test does not use the fixture, so it installs the theme itself; the colours and the
    // radius below come from it.
    installAppTheme(*qApp);
    auto* button = new QPushButton(QStringLiteral("Refresh"));
    // The box becomes the button's parent, so destroying the box at the end of the test destroys
    // the button too.
    std::unique_ptr<QWidget> box(ghost(button));
    auto* outline = box->findChild<themedRect*>();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->fill().isEmpty());
    EXPECT_EQ(outline->stroke(), QStringLiteral("pixhaul-line"));
    EXPECT_EQ(outline->radius(), themeSize(box.get(), QStringLiteral("inputRadius")));
    EXPECT_EQ(button->parentWidget(), box.get());
    box->resize(120, 32);
    box->show();
    // Showing the box lays it out, after which the outline and the button cover exactly the same
    // rectangle.
    EXPECT_EQ(button->geometry(), outline->geometry());
    // (60, 16) is the middle of the 120 x 32 box, where both children lie; `childAt` returns the
    // upper one, which is the one that gets the clicks.
    EXPECT_EQ(box->childAt(60, 16), button);  // the button lies on top
}

}  // namespace
}  // namespace pixhaul::ui
