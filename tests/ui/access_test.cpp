// What a screen reader finds, asked through Qt's own accessibility interface: the brand
// pop-up's check boxes reached from the application's root while the pop-up is open, the
// drawn status texts named by what they show, and the info tips reachable by keyboard with their
// title and text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "support/access_events.h"
#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/activity/activity_panel.h"
#include "ui/app/app.h"
#include "ui/brands/brand_picker.h"
#include "ui/footer/footer_view.h"
#include "ui/hover/hover_layer.h"
#include "ui/hover/hover_tip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/run_status_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"
#include "worker/base/catalog.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

// Every interface below `root`, depth first, as a screen reader walks the tree.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit,
          int depth = 0) {
    // The assertion returns from this call only: a branch deeper than 63 levels is cut off and the
    // test marked as failed, while the callers go on with their other children.
    ASSERT_LT(depth, 64) << "the tree loops";
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) {
        // An interface may return null for a child it counts, so each one is tested before the
        // descent.
        if (QAccessibleInterface* child = root->child(i)) walk(child, visit, depth + 1);
    }
}

// What the walk saw under one name. The count keeps a box that is reached twice from looking like
// a box reached once, which the map alone would hide.
struct SeenBox {
    bool checked = false;
    int times = 0;
};

// The check boxes reachable from the application's root: name -> checked state.
std::map<QString, SeenBox> checkBoxesFromRoot() {
    std::map<QString, SeenBox> seen;
    walk(QAccessible::queryAccessibleInterface(qApp), [&](QAccessibleInterface* iface) {
        if (iface->role() != QAccessible::CheckBox) return;
        // The first sighting creates the entry with times at 0; a later one with the same name
        // raises times and overwrites checked, so the state is that of the last box met.
        SeenBox& box = seen[iface->text(QAccessible::Name)];
        box.checked = iface->state().checked;
        ++box.times;
    });
    return seen;
}

class AccessTest : public ::testing::Test {
  protected:
    // The theme belongs to the application, so it is installed once for the suite, before the
    // first window is built.
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    void SetUp() override {
        // With these probes the drive is mounted and all brands and types are available, so the
        // tests depend on no real folders.
        window = std::make_unique<testing::TestWindow>(
            testing::servicesWith(testing::everythingProbes(tree.path())));
        a = window->a;
        ASSERT_TRUE(window->show());
        // Both conditions matter: the drive must be connected and no check may still be running,
        // or a late result could replace the state that a test sets by hand.
        ASSERT_TRUE(eventually(
            [this] { return a->check.driveState() == driveConnected && !a->check.checking(); },
            testing::kCheckEnds));
    }

    // The window goes before the fixture's members do. The test's own share in the record lasts
    // until the fixture is destroyed, so the record may outlive its screen.
    void TearDown() override { window.reset(); }

    static QString nameOf(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }
    static QString descriptionOf(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
    }

    // Declared first and so destroyed last: the folder whose path the probes hold is still there
    // while the window exists.
    testing::TempTree tree;
    std::unique_ptr<testing::TestWindow> window;
    std::shared_ptr<app> a;
};

TEST_F(AccessTest, OpenBrandPopUpListsEveryBrandsCheckBoxFromTheApplicationRoot) {
    brandPicker* picker = a->form.brands;
    // One brand is ticked before the pop-up opens, so the comparison below covers a checked box as
    // well as unchecked ones.
    picker->setSelected("tavor_studio", true);
    picker->refreshLabels();
    EXPECT_TRUE(checkBoxesFromRoot().count(picker->checks.at("tavor_studio")->text()) == 0)
        << "a closed pop-up is not on the tree";

    picker->open();
    ASSERT_TRUE(eventually([&] { return picker->popup->isVisible(); }));
    const std::map<QString, SeenBox> seen = checkBoxesFromRoot();
    for (const auto& [folder, check] : picker->checks) {
        SCOPED_TRACE(folder);
        const auto found = seen.find(check->text());
        ASSERT_NE(found, seen.end()) << check->text().toStdString() << " not reachable";
        // Exactly one sighting: a pop-up hanging both from the field and from another place in the
        // tree would give 2.
        EXPECT_EQ(found->second.times, 1);
        EXPECT_EQ(found->second.checked, check->isChecked());
    }
    EXPECT_TRUE(seen.at(picker->checks.at("tavor_studio")->text()).checked);

    // The pop-up hangs below the field, and its parent is the field again.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(picker->field);
    EXPECT_EQ(field->role(), QAccessible::ComboBox);
    EXPECT_TRUE(field->state().expanded);
    QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(picker->popup);
    // Asks for the index and then for the child at that index, so the two directions must agree;
    // the next line checks the way back up.
    EXPECT_EQ(field->child(field->indexOfChild(popup)), popup);
    EXPECT_EQ(popup->parent(), field);

    picker->popup->hide();
    EXPECT_FALSE(field->state().expanded);
    // -1 is the answer for an interface that is not a child, so closing must take the pop-up off
    // the field again.
    EXPECT_EQ(field->indexOfChild(popup), -1);
}

TEST_F(AccessTest, FieldsPressActionOpensThePopUp) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(a->form.brands->field);
    ASSERT_NE(field->actionInterface(), nullptr);
    // Presses through the accessibility action, as assistive technology would, with no mouse or
    // key event involved.
    field->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(eventually([&] { return a->form.brands->popup->isVisible(); }));
    a->form.brands->popup->hide();
}

TEST_F(AccessTest, DrawnStatusTextsAreNamedByWhatTheyShow) {
    themedText* status = a->header.statusText;
    EXPECT_EQ(nameOf(status), "Connected to LucidLink");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->role(), QAccessible::StaticText);
    EXPECT_FALSE(descriptionOf(status).isEmpty());
    // Sets the state directly, without a probe. The name is then compared both with the drawn text
    // and with the literal, so a stale name and a wrong text each fail.
    a->check.setDrive(driveNotConnected, tree.path());
    EXPECT_EQ(nameOf(status), status->text());
    EXPECT_EQ(nameOf(status), "LucidLink not connected");

    ActivityPanel& panel = a->activity;
    panel.showRunning();
    // The first two numbers appear on the count line as "3 of 10 files"; the third is above zero
    // so that the failure text has something to show.
    panel.showReport(worker::Progress{3, 10, 2, 300, 1000});
    for (themedText* text : {panel.count, panel.failedText}) {
        SCOPED_TRACE(text->accessibleDescription().toStdString());
        EXPECT_FALSE(text->text().isEmpty());
        EXPECT_EQ(nameOf(text), text->text());
        EXPECT_FALSE(descriptionOf(text).isEmpty());
    }
    const QString countBefore = panel.count->text();
    // The second report moves from 3 to 4 files, so the count line must change and its accessible
    // name must follow. The old text is kept above to prove that the change took place.
    panel.showReport(worker::Progress{4, 10, 3, 400, 1000});
    EXPECT_NE(panel.count->text(), countBefore);
    EXPECT_EQ(nameOf(panel.count), panel.count->text());
    EXPECT_EQ(nameOf(panel.failedText), panel.failedText->text());

    panel.showStatus(QStringLiteral("Copied 4 files, 3 failed."), QStringLiteral("pixhaul-danger"));
    EXPECT_EQ(nameOf(panel.runStatus), "Copied 4 files, 3 failed.");
    EXPECT_FALSE(descriptionOf(panel.runStatus).isEmpty());
}

// A pause is heard where the run's progress is: the count line says "Paused" first and is
// announced as it changes, and so is its end; the bar's description says it too. The pause
// button is a button named by what a press does.
TEST_F(AccessTest, APauseIsHeardOnTheCountLineAndItsButtonSaysWhatItDoes) {
    ActivityPanel& panel = a->activity;
    panel.showRunning();
    panel.showReport(worker::Progress{3, 10, 0, 300, 1000});
    // Created after the first report, so that the alerts looked for below come from the pause and
    // not from setting up the panel.
    testing::AccessEvents events;
    ASSERT_TRUE(events.listening());
    panel.showPaused(true);
    EXPECT_TRUE(nameOf(panel.count).startsWith(QStringLiteral("Paused \u00b7 3 of 10 files")))
        << nameOf(panel.count).toStdString();
    EXPECT_TRUE(descriptionOf(panel.bar).startsWith(QStringLiteral("Paused")))
        << descriptionOf(panel.bar).toStdString();
    EXPECT_FALSE(events.of(panel.count, QAccessible::Alert).empty()) << "the pause is heard";
    // Without this the alert of the pause would still be in the list, and the check for the resume
    // would pass on it.
    events.clear();
    panel.showPaused(false);
    EXPECT_TRUE(nameOf(panel.count).startsWith(QStringLiteral("3 of 10 files")))
        << nameOf(panel.count).toStdString();
    EXPECT_FALSE(events.of(panel.count, QAccessible::Alert).empty()) << "the resume is heard";

    a->footer.showPauseButton(true, false);
    QAccessibleInterface* pause = QAccessible::queryAccessibleInterface(a->footer.pauseBtn);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(a->footer.pauseBtn), QStringLiteral("Pause"));
    // The first argument shows the button and the second says whether the run is paused, so the
    // name switches from "Pause" to "Resume", the action a press would take.
    a->footer.showPauseButton(true, true);
    EXPECT_EQ(nameOf(a->footer.pauseBtn), QStringLiteral("Resume"));
    a->footer.showPauseButton(false, false);
}

TEST_F(AccessTest, TheStatusPillIsALabelNamedWithItsState) {
    hoverTip* pill = a->header.statusTip;
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(pill);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::StaticText);
    EXPECT_EQ(nameOf(pill), "Connected to LucidLink");
    // The recorder starts after the connected state is in place, so the name change found below
    // belongs to the setDrive call.
    testing::AccessEvents events;
    a->check.setDrive(driveNotResponding, tree.path());
    EXPECT_EQ(nameOf(pill), "LucidLink not responding");
    ASSERT_TRUE(events.listening());
    EXPECT_FALSE(events.of(pill, QAccessible::NameChanged).empty()) << "the change is heard";
    // Still the way to the pill's card from the keyboard.
    EXPECT_TRUE(spoken->state().focusable);
    ASSERT_NE(spoken->actionInterface(), nullptr);
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press must make the pill the owner of the hover card; the card is then hidden so that it
    // does not stay open past the check.
    EXPECT_EQ(a->hover->owner(), pill);
    a->hover->hide(nullptr);
}

TEST_F(AccessTest, InfoIconsAreButtonsNamedAfterTheirRowsAndTheSummaryIsALabel) {
    QStringList names;
    for (hoverTip* tip : a->form.infoTips) names << nameOf(tip);
    // Comparing whole lists checks the order and the number of tips as well as their names, so
    // adding, removing or moving a tip in the form needs a change here.
    EXPECT_EQ(names, QStringList({"About Categories", "About File type", "About Version",
                                  "About SKU family", "About Group the family in its own folder",
                                  "About Folders"}));
    QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(a->footer.summary);
    EXPECT_EQ(summary->role(), QAccessible::StaticText);
    EXPECT_FALSE(summary->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(summary->text(QAccessible::Name), a->footer.summary->plainText());
    a->form.brands->setSelected("tavor_studio", true);
    a->form.brands->refreshLabels();
    // The summary is refreshed by hand after the brand is selected; its name must then equal the
    // new plain text, without the markup of the rich text.
    a->check.updateSummary();
    EXPECT_EQ(summary->text(QAccessible::Name), a->footer.summary->plainText());
}

TEST_F(AccessTest, InfoTipsAreReachedByKeyboardAndReadTheirTitleAndText) {
    // Searches the whole screen rather than the form's own list, so a tip added elsewhere is
    // tested too: unless it is in infoTips, it must be the status pill or the test fails.
    const QList<hoverTip*> tips = window->root->findChildren<hoverTip*>();
    ASSERT_FALSE(tips.isEmpty());
    for (hoverTip* tip : tips) {
        SCOPED_TRACE(tip->title().toStdString());
        EXPECT_TRUE(tip->focusPolicy() & Qt::TabFocus);
        const bool isInfo = a->form.infoTips.contains(tip);
        if (isInfo) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(tip)->role(), QAccessible::Button);
            EXPECT_TRUE(nameOf(tip).startsWith(QStringLiteral("About "))) << "named after its row";
        } else {
            // The status pill: a label named by the state it shows.
            EXPECT_EQ(tip, a->header.statusTip);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(tip)->role(), QAccessible::StaticText);
            EXPECT_EQ(nameOf(tip), a->header.statusText->text());
        }
        // For both kinds the description carries the card's text, so a screen reader gets it
        // without the card being opened.
        EXPECT_EQ(descriptionOf(tip), tip->text());
    }
    // Tab onto a tip opens its card; Space pins it; Escape closes it.
    hoverTip* tip = tips.last();
    // Looks for the widget from which one Tab lands on the tip. The focus chain also holds widgets
    // that Tab skips, so the loop steps back past those that are disabled, hidden or without Tab
    // focus.
    QWidget* before = tip->previousInFocusChain();
    while (before != nullptr &&
           !(before->focusPolicy() & Qt::TabFocus && before->isEnabled() && before->isVisible()))
        before = before->previousInFocusChain();
    ASSERT_NE(before, nullptr);
    // Focus is placed by code and awaited first, because the Tab below must start from a settled
    // position.
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == before; }));
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == tip; }));
    // Focus alone must open the card, since no press has been sent yet; the pin is tested
    // separately after Space.
    EXPECT_EQ(a->hover->owner(), tip);
    EXPECT_TRUE(a->hover->card()->isVisible());
    QTest::keyClick(tip, Qt::Key_Space);
    EXPECT_TRUE(a->hover->pinned());
    // Sent while the card is pinned, so this shows that Escape closes even a pinned card.
    QTest::keyClick(tip, Qt::Key_Escape);
    EXPECT_FALSE(a->hover->card()->isVisible());
}

}  // namespace
}  // namespace pixhaul::ui
