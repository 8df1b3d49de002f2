// The window with the keyboard alone: Ctrl+Return presses the start/stop button from
// anywhere in the window, Return in the SKU family field starts too, neither does anything
// while the button is disabled; and focus rings: on "Start copying" as plain to see as on
// the other controls, in both looks, and only where the keyboard moved the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>

#include "support/eventually.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/hover/hover_layer.h"
#include "ui/hover/hover_tip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/focus_ring.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

class KeyboardTest : public ::testing::Test {
  public:
    // The colour `x` units into `w` from its left edge, half way down, as the window draws
    // it: 0 is the ring's outermost unit.
    QColor colourAt(QWidget* w, int x) const {
        const QPoint at = w->mapTo(window.win, QPoint(x, w->height() / 2));
        return window.win->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    }

  protected:
    static void SetUpTestSuite() { installAppTheme(*qApp); }
    static void TearDownTestSuite() { setVariantOverride(std::nullopt); }

    void SetUp() override {
        a = window.a;
        ASSERT_TRUE(window.show());
        window.win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.win));
        a->setFormEnabled(true);
        a->footer.setStartEnabled(true);
    }

    void focus(QWidget* w, Qt::FocusReason reason = Qt::OtherFocusReason) {
        w->setFocus(reason);
        ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == w; }));
    }
    QCheckBox* category(int i) const { return a->form.categories[i]; }

    testing::TestWindow window{testing::TestWindow::ChecksOff{}};
    std::shared_ptr<app> a;
};

TEST_F(KeyboardTest, CtrlReturnPressesTheStartButtonFromAnywhereInTheWindow) {
    QSignalSpy pressed(a->footer.runBtn, &QPushButton::clicked);
    QWidget* places[] = {category(1), a->form.year, a->form.sku, a->activity.logList,
                         a->footer.runBtn};
    for (QWidget* place : places) {
        SCOPED_TRACE(place->metaObject()->className());
        if (!place->isVisible()) continue;
        const qsizetype before = pressed.size();
        focus(place);
        QTest::keyClick(place, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(pressed.size(), before + 1);
        QTest::keyClick(place, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(pressed.size(), before + 2) << "Ctrl+Enter on the keypad too";
    }
    // A press the button does not allow is no press.
    a->footer.setStartEnabled(false);
    const qsizetype before = pressed.size();
    focus(category(1));
    QTest::keyClick(category(1), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed.size(), before);
}

TEST_F(KeyboardTest, ReturnInTheSkuFamilyFieldStartsWhenTheButtonIsEnabled) {
    QSignalSpy pressed(a->footer.runBtn, &QPushButton::clicked);
    QLineEdit* sku = a->form.sku;
    // Typing asks the summary again, which (without a filespace here) disables the button.
    sku->setText(QStringLiteral("tq318"));
    a->footer.setStartEnabled(true);
    focus(sku);
    QTest::keyClick(sku, Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 1);
    a->footer.setStartEnabled(false);
    QTest::keyClick(sku, Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 1) << "the button is disabled";
    // Return elsewhere in the form keeps its own meaning: it does not start.
    a->footer.setStartEnabled(true);
    focus(category(1));
    QTest::keyClick(category(1), Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 1);
}

// WCAG's contrast ratio of two colours.
double contrast(QColor a, QColor b) {
    auto lum = [](QColor c) {
        auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(KeyboardTest, TheStartButtonsRingIsAsPlainAsTheOtherControlsInBothLooks) {
    for (const Variant variant : {Variant::Light, Variant::Dark}) {
        SCOPED_TRACE(variant == Variant::Dark ? "dark" : "light");
        setVariantOverride(variant);
        QCoreApplication::processEvents();
        // The ring's outermost unit against the page it lies on (what is there unfocused),
        // and against what lies just inside it (the control's own fill, for a button).
        struct Ring {
            double againstPage;
            double againstInside;
        };
        auto ringOf = [&](QWidget* w) {
            w->clearFocus();
            QCoreApplication::processEvents();
            const QColor page = colourAt(w, 0);
            focus(w, Qt::TabFocusReason);
            QCoreApplication::processEvents();
            return Ring{contrast(colourAt(w, 0), page), contrast(colourAt(w, 0), colourAt(w, 4))};
        };
        const Ring start = ringOf(a->footer.runBtn);
        const Ring box = ringOf(category(1));
        EXPECT_GE(start.againstPage, 3.0) << "the ring must stand out from the page";
        EXPECT_GE(start.againstPage, box.againstPage * 0.9)
            << "start " << start.againstPage << ", a check box " << box.againstPage;
        EXPECT_GE(start.againstInside, 2.0) << "a ring in the fill's own colour is no ring";
    }
    setVariantOverride(std::nullopt);
}

TEST_F(KeyboardTest, RingsShowOnlyWhereTheKeyboardMovedTheFocus) {
    QCheckBox* box = category(1);
    QPushButton* start = a->footer.runBtn;
    // A click: focus without a ring.
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), start);
    EXPECT_FALSE(start->property(kKeyboardFocus).toBool());
    const QColor clicked = colourAt(start, 0);
    // Tab from the control before it: the ring.
    QWidget* before = start->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isEnabled() || !before->isVisible())
        before = before->previousInFocusChain();
    focus(before);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == start; }));
    EXPECT_TRUE(start->property(kKeyboardFocus).toBool());
    EXPECT_NE(colourAt(start, 0), clicked) << "the ring is drawn";
    // A check box clicked shows none; a key pressed on it then does.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_FALSE(box->property(kKeyboardFocus).toBool());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->property(kKeyboardFocus).toBool());
    // Focus the program hands over follows the user's last input.
    QTest::mouseClick(box, Qt::LeftButton);
    focus(category(2));
    EXPECT_FALSE(category(2)->property(kKeyboardFocus).toBool());
}

// The Folders row's info card, opened with Tab, closes when dragging the log's top edge up
// gives the log the form's room and cuts the row off: a card over the log, pointing at
// nothing, would stay there otherwise.
TEST_F(KeyboardTest, DraggingTheLogUpClosesACardWhoseTipItCutsOff) {
    window.win->resize(980, 990);
    a->activity.showRunning();
    hoverTip* folders = a->form.infoTips.value(5);
    ASSERT_NE(folders, nullptr);
    focus(a->form.flatten);
    QTest::keyClick(a->form.flatten, Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == folders; }));
    ASSERT_TRUE(a->hover->card()->isVisible()) << "Tab opens the card";
    ASSERT_EQ(a->hover->owner(), folders);
    QWidget* grip = window.root->findChild<QWidget*>(QStringLiteral("logGrip"));
    ASSERT_NE(grip, nullptr);
    const QPoint at(grip->width() / 2, 3);
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    QTest::mouseMove(grip, at - QPoint(0, 2000));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at - QPoint(0, 2000));
    EXPECT_TRUE(eventually([&] { return !a->hover->card()->isVisible(); }));
    EXPECT_EQ(a->hover->owner(), nullptr);
}

}  // namespace
}  // namespace pixhaul::ui
