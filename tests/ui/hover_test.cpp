// Hover tips: the card placement rules, and the shared card's show, hide and pin behaviour
// driven through real pointer events on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "support/eventually.h"
#include "ui/hover/card_position.h"
#include "ui/hover/hover_layer.h"
#include "ui/hover/hover_tip.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/tip_body.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

// One row of the placement table. The tip's rectangle is in the root's coordinates, and the
// expected point is the card's top left corner there. The card's width is no column, since the
// loop below passes kCardWidth for every row.
struct CardPositionCase {
    const char* name;
    QRectF tip;
    QSizeF root;
    qreal cardHeight;
    QPointF expected;
};

// The expected x values follow from a shift of 12 and a margin of 8. A tip at x = 100 gives 100 -
// 12 = 88; at the right edge the 300 wide card is held at 980 - 300 - 8 = 672. In the 200 wide
// root that sum gives -108, so the left margin wins and x is 8.
TEST(CardPosition, FollowsThePlacementRules) {
    // Below a tip, y is its bottom plus 6: 100 + 16 + 6 = 122. A card may end at 830 - 8 = 822 at
    // most, which 722 + 100 just meets. From the tip at 780 it would end at 902, so it opens
    // above, at 780 - 6 - 100 = 674. For the tip at 900 even the place above ends at 894, so y is
    // clamped to 722. In the 150 high root the place above would be 60 - 6 - 200 = -146, which
    // becomes 8.
    const CardPositionCase cases[] = {
        {"below the tip, shifted 12 left", {100, 100, 16, 16}, {980, 830}, 100, {88, 122}},
        {"near the right edge keeps 8 inside", {950, 100, 16, 16}, {980, 830}, 100, {672, 122}},
        {"near the left edge keeps 8 inside", {5, 100, 16, 16}, {980, 830}, 100, {8, 122}},
        {"root narrower than the card sticks to the left margin",
         {150, 100, 16, 16},
         {200, 830},
         100,
         {8, 122}},
        {"near the bottom opens above", {100, 780, 16, 16}, {980, 830}, 100, {88, 674}},
        {"touching the bottom margin exactly stays below",
         {100, 700, 16, 16},
         {980, 830},
         100,
         {88, 722}},
        {"too low both ways keeps the top at 8", {100, 60, 16, 16}, {980, 150}, 200, {88, 8}},
        {"tip below the root is clamped to the bottom margin",
         {100, 900, 16, 16},
         {980, 830},
         100,
         {88, 722}},
        {"tall tip counts its height", {100, 100, 20, 40}, {980, 830}, 100, {88, 146}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF got = cardPosition(c.tip, c.root, {kCardWidth, c.cardHeight});
        EXPECT_DOUBLE_EQ(got.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(got.y(), c.expected.y());
    }
}

// A 980 x 830 window: a page holding tips, the hover layer stacked above it, the window as
// the layer's root. The tips are driven with real enter, leave and click events.
class HoverTips : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(980, 830);
        page = new QWidget(&window);
        page->setGeometry(0, 0, 980, 830);
        hover = newHoverLayer();
        // Qt stacks a later child above its earlier siblings, so the layer has to join the window
        // after the page does. Page and layer both fill the window from (0, 0), which lets the
        // tests use page and window coordinates alike.
        hover->layer()->setParent(&window);
        hover->layer()->setGeometry(0, 0, 980, 830);
        hover->setRoot(&window);
        window.show();
        // cardShown() relies on isVisible(), which is false while any ancestor is hidden, so the
        // window must be up before a test starts. A failed assertion here makes GoogleTest skip
        // the test's body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Makes a 20 x 20 tip with its top left corner at `pos`. The page is its parent and deletes it
    // with the window, unless a test deletes it first.
    hoverTip* infoAt(QPoint pos, const QString& title = "Year",
                     const QString& text = "Images are filed by year.") {
        hoverTip* tip = newInfoIcon(hover, title, text, page);
        tip->setGeometry(QRect(pos, QSize(20, 20)));
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        tip->show();
        return tip;
    }

    // sendEvent delivers the event before it returns, so a test can check the card on the next
    // line. Entering one tip sends no leave to another: a test that needs the leave must send it.
    static void enter(QWidget* tip) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), tip->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(tip, &event);
    }
    static void leave(QWidget* tip) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(tip, &event);
    }
    // With no position given, QTest presses and releases at the widget's centre. No enter event
    // goes first, so a click can also stand for one without hovering.
    static void click(QWidget* tip) { QTest::mouseClick(tip, Qt::LeftButton); }

    bool cardShown() const { return hover->card()->isVisible(); }
    // The card's rectangle in the window's coordinates, the same ones infoAt() places tips in.
    // QRect's right() and bottom() name the last unit inside, so the tests add 1 to get the outer
    // edge.
    QRect cardInWindow() const {
        return QRect(hover->card()->mapTo(&window, QPoint(0, 0)), hover->card()->size());
    }

    // Page and layer are children of this window and go with it. GoogleTest builds a new fixture
    // for each test, so no card or pin carries over.
    QWidget window;
    QWidget* page = nullptr;
    hoverLayer* hover = nullptr;
};

TEST_F(HoverTips, ShowDoesNothingBeforeTheRootIsSet) {
    std::unique_ptr<QWidget> layerOwner;
    hoverLayer* loose = newHoverLayer();
    // This layer has no parent widget to delete it, so the unique_ptr does, at the end of the
    // test. The tip belongs to the page and outlives the layer.
    layerOwner.reset(loose->layer());
    hoverTip* tip = newInfoIcon(loose, "Year", "Text", page);
    enter(tip);
    click(tip);
    EXPECT_EQ(loose->owner(), nullptr);
    EXPECT_FALSE(loose->pinned());
    // isHidden() asks about the card's own state. isVisible() would be false here in any case, as
    // the loose layer is never shown, and would prove nothing.
    EXPECT_TRUE(loose->card()->isHidden());
}

TEST_F(HoverTips, HoverShowsClickPinsSecondClickCloses) {
    hoverTip* tip = infoAt({100, 100}, "Year", "Images are filed by year.");
    enter(tip);
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(hover->owner(), tip);
    EXPECT_FALSE(hover->pinned());
    EXPECT_EQ(hover->title()->text(), "Year");
    EXPECT_EQ(hover->body()->text(), "Images are filed by year.");
    EXPECT_EQ(hover->body()->colorName(), "pixhaul-muted");
    EXPECT_TRUE(hover->title()->style().bold);

    // The card is already open for this tip, so the click only adds the pin. The next click on the
    // same tip finds it pinned and closes the card.
    click(tip);
    EXPECT_TRUE(hover->pinned());
    leave(tip);
    EXPECT_TRUE(cardShown()) << "a pinned card stays after the pointer leaves";
    enter(tip);
    EXPECT_TRUE(hover->pinned()) << "re-entering the owner changes nothing";

    click(tip);
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(hover->owner(), nullptr);
    EXPECT_FALSE(hover->pinned());
}

TEST_F(HoverTips, LeavingAnUnpinnedTipClosesTheCard) {
    hoverTip* tip = infoAt({100, 100});
    enter(tip);
    leave(tip);
    EXPECT_FALSE(cardShown());
    click(tip);  // a click without hovering first pins at once
    EXPECT_TRUE(cardShown());
    EXPECT_TRUE(hover->pinned());
}

TEST_F(HoverTips, PointingAtAnotherTipWhilePinnedSwitchesAndThenCloses) {
    hoverTip* year = infoAt({100, 100}, "Year", "By year.");
    hoverTip* brand = infoAt({100, 300}, "Brand", "By brand.");
    click(year);
    ASSERT_TRUE(hover->pinned());

    // Pointing at another tip takes over the card but not the pin, which is why the leave below
    // closes it.
    enter(brand);
    EXPECT_EQ(hover->owner(), brand);
    EXPECT_FALSE(hover->pinned());
    EXPECT_EQ(hover->title()->text(), "Brand");
    leave(brand);
    EXPECT_FALSE(cardShown());
}

TEST_F(HoverTips, HideForAnotherTipKeepsTheCardHideForNoneClosesIt) {
    hoverTip* year = infoAt({100, 100});
    hoverTip* brand = infoAt({100, 300});
    click(year);
    // The argument names the tip that wants its card closed. Since `brand` does not own the card,
    // the call changes nothing, even though a card is open.
    hover->hide(brand);
    EXPECT_TRUE(cardShown());
    EXPECT_EQ(hover->owner(), year);

    hover->hide();  // what starting a copy does
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(hover->pinned());
}

TEST_F(HoverTips, ChangingTheTextOfTheOpenTipUpdatesTheCardAndKeepsThePin) {
    hoverTip* status = infoAt({100, 100}, "LucidLink", "Checking.");
    hoverTip* other = infoAt({100, 300}, "Year", "By year.");
    click(status);
    // The owner's new text must reach the open card at once, with no new hover or click.
    status->setText("Mount point: /Volumes/artvault-working");
    EXPECT_EQ(hover->body()->text(), "Mount point: /Volumes/artvault-working");
    EXPECT_TRUE(hover->pinned());

    other->setText("Changed while closed.");
    EXPECT_EQ(hover->owner(), status) << "a tip that does not own the card leaves it alone";
    EXPECT_EQ(hover->body()->text(), "Mount point: /Volumes/artvault-working");
}

TEST_F(HoverTips, DestroyingTheOwnerClosesItsCard) {
    hoverTip* tip = infoAt({100, 100});
    click(tip);
    // `tip` dangles from here on, so the owner is compared with nullptr and not with the old
    // pointer.
    delete tip;
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(hover->owner(), nullptr);
}

TEST_F(HoverTips, CardIs300WideAndAsTallAsItsWrappedText) {
    hoverTip* shortTip = infoAt({100, 100}, "Year", "Short.");
    hoverTip* longTip = infoAt({100, 300}, "SKU family",
                               "Only SKU folders whose names start with these letters are "
                               "copied. Leave it empty to copy every SKU of the chosen brands "
                               "and product type. Letter case does not matter.");
    enter(shortTip);
    const QRect shortCard = cardInWindow();
    // The short tip gets no leave first, so the open card is resized in place for the longer text.
    enter(longTip);
    const QRect longCard = cardInWindow();
    EXPECT_EQ(shortCard.width(), 300);
    EXPECT_EQ(longCard.width(), 300);
    EXPECT_GT(longCard.height(), shortCard.height() + 20) << "the long text wraps";
    // With a body from y = 40 and 50 high, bottom() is 89, and 89 + 12 + 1 = 102 would be the
    // card's height.
    EXPECT_EQ(hover->body()->geometry().bottom() + 12 + 1, longCard.height())
        << "the body ends 12 above the card's bottom";
    // The long tip sits at (100, 300) and is 20 high: x = 100 - 12 = 88, y = 300 + 20 + 6 = 326.
    EXPECT_EQ(longCard.topLeft(), QPoint(88, 326));
}

TEST_F(HoverTips, TipsReachedWithTabEachGetTheirOwnSize) {
    // Long, short, long, as the form's tips follow one another in the Tab order: each card
    // is exactly as tall as its own text, whatever the card showed before.
    const QString texts[] = {
        QStringLiteral("Newest version copies the highest version of each image. Published only "
                       "copies the files the team has marked as published, and uses the newest "
                       "version where nothing is published yet. PPID images always copy every "
                       "export."),
        QStringLiteral("Type the start of a SKU, like tq318, to copy only that family."),
        QStringLiteral("Normally every SKU gets its own folder. Turn this on to put all files of "
                       "one category together instead, for example every photo in a single "
                       "Photography folder. Files with the same name get a number added."),
        QStringLiteral("Short."),
    };
    QList<hoverTip*> tips;
    // The tips stand at y = 60, 100, 140 and 180, so at 20 high they do not overlap.
    for (int i = 0; i < 4; ++i) tips << infoAt({100, 60 + 40 * i}, QStringLiteral("Tip"), texts[i]);
    auto* field = new QLineEdit(page);
    field->setGeometry(400, 40, 200, 30);
    field->show();
    QWidget::setTabOrder(field, tips.front());
    for (int i = 1; i < 4; ++i) QWidget::setTabOrder(tips[i - 1], tips[i]);
    window.activateWindow();
    // Focus and Tab need an active window; without this wait the first key press could come too
    // early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The key goes to the widget that holds the focus: the field in the first round, then the
        // tip reached in the round before.
        QTest::keyClick(i > 0 ? static_cast<QWidget*>(tips[i - 1]) : field, Qt::Key_Tab);
        ASSERT_TRUE(eventually([&] { return hover->owner() == tips[i] && cardShown(); }));
        TipBody* body = hover->body();
        // Mapping y = height() gives the edge just past the body's last row, so the gap is exactly
        // 12 and needs no extra 1 as bottom() does.
        const int bodyBottom = body->mapTo(hover->card(), QPoint(0, body->height())).y();
        EXPECT_GE(body->height(), body->heightForWidth(body->width())) << "the text is cut";
        EXPECT_EQ(hover->card()->height() - bodyBottom, 12) << "an empty area under the text";
        // Measures at a fixed 272, not at the body's current width, so a height left over from
        // wrapping at another width is noticed.
        EXPECT_EQ(body->heightForWidth(300 - 28), body->height());
    }
}

TEST_F(HoverTips, InfoIconsAreButtonsNamedAfterTheirRow) {
    // The last argument names the row and takes the title's place in the accessible name. The
    // "Version" icon below leaves it out and is named after its title.
    hoverTip* tip = newInfoIcon(hover, "One folder per category", "Text.", page, "Folders");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tip);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), "About Folders");
    EXPECT_EQ(iface->text(QAccessible::Description), "Text.");
    ASSERT_NE(iface->actionInterface(), nullptr);
    // The press action has to do what a click does: open the card and pin it, without any hover.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(hover->owner(), tip);
    EXPECT_TRUE(hover->pinned());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(newInfoIcon(hover, "Version", "T", page))
                  ->text(QAccessible::Name),
              "About Version");
}

TEST_F(HoverTips, CardStaysInsideTheWindowNearItsEdges) {
    hoverTip* right = infoAt({955, 100});
    enter(right);
    // Unmoved, the card would span 943 to 1243. It is held at x = 672, so its right edge is 972.
    EXPECT_EQ(cardInWindow().right() + 1, 980 - 8);

    hoverTip* bottom = infoAt({100, 800});
    enter(bottom);
    // Below this tip the card would start at 826, already past the limit of 822, so it ends 6
    // above the tip's top, at 794.
    EXPECT_EQ(cardInWindow().bottom() + 1, 800 - 6) << "opens above the tip";
}

TEST_F(HoverTips, TheLayerLetsThePointerReachThePage) {
    hoverTip* tip = infoAt({100, 100});
    click(tip);
    ASSERT_TRUE(cardShown());
    // childAt() finds the widget a pointer would hit. The layer covers the whole window, so it has
    // to be passed over for the page to be found under the card.
    QWidget* underCard = window.childAt(cardInWindow().center());
    EXPECT_TRUE(underCard == page || page->isAncestorOf(underCard));
    QWidget* underTip = window.childAt(QPoint(110, 110));
    EXPECT_TRUE(underTip == tip || tip->isAncestorOf(underTip));
}

TEST_F(HoverTips, TipIsAtLeast20By20) {
    hoverTip* info = infoAt({0, 0});
    EXPECT_EQ(info->minimumSizeHint(), QSize(20, 20));

    auto* pill = new QWidget;
    pill->setMinimumSize(120, 32);
    hoverTip* status = newHoverTip(hover, "LucidLink", "Status.", pill, page);
    // The content's own minimum counts when it is larger than 20 x 20.
    EXPECT_EQ(status->minimumSizeHint(), QSize(120, 32));
    EXPECT_EQ(status->content(), pill);
}

}  // namespace
}  // namespace pixhaul::ui

namespace pixhaul::ui {
namespace {

// A pinned card takes the next click: on the card it stays, elsewhere it closes, and
// neither click reaches the button under it; the click after that is the button's again.
TEST_F(HoverTips, PinnedCardTakesTheClickThatWouldReachTheControlsUnderIt) {
    hoverTip* tip = infoAt({100, 100});
    auto* button = new QPushButton(QStringLiteral("Under"), page);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    click(tip);
    ASSERT_TRUE(hover->pinned());
    // The button covers the card and reaches past it.
    const QRect card = cardInWindow();
    // The button can be placed only once the card is open, because its rectangle is taken from the
    // card's, with 60 more at the bottom.
    button->setGeometry(card.adjusted(0, 0, 0, 60));
    button->show();
    button->lower();

    // The click is sent to the button itself, so a count of 0 means it was taken before the button
    // could act on it.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mapFrom(&window, card.center()));
    EXPECT_EQ(clicks, 0) << "a click on the card went through it";
    EXPECT_TRUE(cardShown()) << "a click on the card keeps it";

    // 30 below the card's last row is outside the card but still within the 60 by which the button
    // reaches past it.
    const QPoint belowCard =
        button->mapFrom(&window, QPoint(card.center().x(), card.bottom() + 30));
    QTest::mouseClick(button, Qt::LeftButton, {}, belowCard);
    EXPECT_EQ(clicks, 0) << "the click that closed the card worked the button";
    EXPECT_FALSE(cardShown());

    QTest::mouseClick(button, Qt::LeftButton, {}, belowCard);
    EXPECT_EQ(clicks, 1) << "with the card closed, clicks reach the button again";
}

TEST_F(HoverTips, ClickOnAnotherTipWhilePinnedPinsThatTip) {
    hoverTip* first = infoAt({100, 100}, "Year");
    hoverTip* second = infoAt({600, 600}, "Brand");
    click(first);
    ASSERT_TRUE(hover->pinned());
    // Unlike a click on a plain button, this one is not used up by closing the first card: a
    // single click moves both card and pin.
    click(second);
    EXPECT_EQ(hover->owner(), second);
    EXPECT_TRUE(hover->pinned());
}

// The window's first tab stop gets focus when the window becomes active; a ring there would
// greet every start. Focus the user moves shows it.
TEST_F(HoverTips, FocusRingShowsFocusTheUserMovedNotTheWindowsFirstStop) {
    hoverTip* tip = infoAt(QPoint(100, 100));
    // The picture without focus is the baseline: a ring is any pixel that differs from it. grab()
    // paints the tip and its children, so the shared card does not count.
    const QImage unfocused = tip->grab().toImage();
    auto ringDrawn = [&] { return tip->grab().toImage() != unfocused; };
    tip->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(tip->hasFocus());
    EXPECT_FALSE(ringDrawn()) << "the focus a window hands its first stop";
    // The tip must lose the focus first, or the Tab below would not bring it a new focus event.
    tip->clearFocus();
    auto* field = new QLineEdit(page);
    field->setGeometry(400, 400, 200, 30);
    field->show();
    QWidget::setTabOrder(field, tip);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(tip->hasFocus());
    EXPECT_TRUE(ringDrawn()) << "focus moved by the user";
}

// Qt hands the focus of a control it hides or disables to the next one with a Tab reason.
// That is no Tab of the user's: the tip after it opens no card, and after a click it shows
// no ring either (after a key it does: the user works with keys).
TEST_F(HoverTips, FocusHandedOnFromAControlThatWentOpensNoCard) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* name;
        bool byKey;  // Return in a field that greys out, else a click on a button that goes
        bool ring;
    } cases[] = {{"a button hidden by its own click", false, false},
                 {"a field disabled by its own Return", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hoverTip* tip = infoAt(QPoint(300, 100));
        const QImage unfocused = tip->grab().toImage();
        QWidget* control = nullptr;
        if (c.byKey) {
            auto* field = new QLineEdit(page);
            QObject::connect(field, &QLineEdit::returnPressed, field,
                             [field] { field->setEnabled(false); });
            control = field;
        } else {
            auto* button = new QPushButton(QStringLiteral("Try failed files again"), page);
            QObject::connect(button, &QPushButton::clicked, button, [button] { button->hide(); });
            control = button;
        }
        control->setGeometry(400, 400, 200, 30);
        control->show();
        // Makes the tip the next stop after the control, so it is the one Qt picks when the
        // control goes.
        QWidget::setTabOrder(control, tip);
        control->setFocus(Qt::OtherFocusReason);
        if (c.byKey) {
            QTest::keyClick(control, Qt::Key_Return);
        } else {
            QTest::mouseClick(control, Qt::LeftButton);
        }
        // The checks after this one would mostly pass for a tip that never got the focus, so the
        // handover itself is asserted first.
        ASSERT_TRUE(tip->hasFocus()) << "Qt moved the focus on to the tip";
        EXPECT_FALSE(cardShown());
        EXPECT_EQ(hover->owner(), nullptr);
        EXPECT_EQ(tip->grab().toImage() != unfocused, c.ring) << "the ring";
        // Both go before the next round, so that its control and tip do not share the place and
        // the Tab order with old ones.
        delete control;
        delete tip;
    }
}

// A card is placed by its tip; when the tip moves in the window, or goes, the card closes,
// pinned or not. What moves elsewhere, or the window growing around the tip, keeps it.
TEST_F(HoverTips, ACardClosesWhenItsTipMoves) {
    auto* column = new QWidget(page);  // as the form's rows hold their tips
    column->setGeometry(0, 0, 600, 600);
    column->show();
    auto* other = new QWidget(page);
    other->setGeometry(700, 0, 100, 100);
    other->show();
    // The tip is a child of the column, so moving, hiding or shrinking the column affects it
    // without an event of its own.
    auto tipIn = [&] {
        hoverTip* tip = newInfoIcon(hover, "Year", "By year.", column);
        tip->setGeometry(100, 100, 20, 20);
        tip->show();
        return tip;
    };
    // std::function lets lambdas of different types share one array. Moving the column by -40
    // takes the tip from y = 100 to 60 in the window; shrinking it to 110 cuts off the lower half
    // of a tip that spans 100 to 120.
    const struct {
        const char* name;
        bool pinned;
        std::function<void(hoverTip*)> change;
        bool closes;
    } cases[] = {
        {"its column moves up", false, [&](hoverTip*) { column->move(0, -40); }, true},
        {"its column moves up, pinned", true, [&](hoverTip*) { column->move(0, -40); }, true},
        {"the tip itself moves", false, [](hoverTip* tip) { tip->move(100, 300); }, true},
        {"the tip is hidden", true, [](hoverTip* tip) { tip->hide(); }, true},
        {"its column is hidden", false, [&](hoverTip*) { column->hide(); }, true},
        {"its column shrinks over it", false, [&](hoverTip*) { column->resize(600, 110); }, true},
        {"another part moves", true, [&](hoverTip*) { other->move(700, 200); }, false},
        {"its column grows", false, [&](hoverTip*) { column->resize(600, 700); }, false},
        {"the window grows", true, [&](hoverTip*) { window.resize(1000, 850); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the last case did to the column, before the new card opens, so the reset
        // cannot close it. `other` and the window are not put back: a case added after those two
        // starts from their changed geometry.
        column->setGeometry(0, 0, 600, 600);
        column->show();
        hoverTip* tip = tipIn();
        hover->show(tip, c.pinned);
        ASSERT_TRUE(cardShown());
        c.change(tip);
        EXPECT_EQ(cardShown(), !c.closes);
        // Visibility and ownership must change together: a closed card has no owner, and a kept
        // one still belongs to this tip.
        EXPECT_EQ(hover->owner() == tip, !c.closes);
        hover->hide();
        delete tip;
    }
}

TEST_F(HoverTips, EscapeClosesAPinnedCard) {
    hoverTip* tip = infoAt({100, 100});
    auto* field = new QLineEdit(page);
    field->setGeometry(400, 400, 200, 30);
    field->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    click(tip);
    ASSERT_TRUE(hover->pinned());
    // The key goes to whatever holds the focus after the click, so the test does not depend on
    // whether clicking a tip moves it. The wait for activation above matters here, since
    // focusWidget() is null while no widget has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(hover->owner(), nullptr);
}

}  // namespace
}  // namespace pixhaul::ui
