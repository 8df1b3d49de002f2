// Themed primitives: text pieces and their placement, refresh only on change, setters from
// background threads, colours resolved against the subtree's theme, the thin bar's geometry
// and the tinted icon. Real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "support/eventually.h"
#include "ui/theme/theme.h"
#include "ui/widgets/text_pieces.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"
#include "ui/widgets/tinted_icon.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

void drainEvents() {
    // Handling one event can post another, such as a layout request that ends in a paint, so the
    // queue is emptied several times. No time is waited for; what may arrive late needs
    // eventually().
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    // The counter only watches and does not own the widget. Qt drops the filter when the counter
    // is destroyed, so the two may go in either order.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        // False lets the event travel on to the widget, so it is painted as usual while being
        // counted.
        return false;
    }
};

// What a widget draws, on a transparent background.
QImage renderOf(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background that render() draws by default. With it,
    // the image would be opaque and the tests could not tell what the widget itself drew.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// An image without pixels also counts as transparent, so a test must give its widget a size first
// for the answer to mean something.
bool allTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) return false;
    return true;
}

// With no widget there is no subtree and so no override to meet: the colour is the installed
// theme's, in the current variant.
QColor appColor(const char* name) { return themeColor(nullptr, QString::fromLatin1(name)); }

// Each test starts and ends in the light variant.
class ThemedWidgets : public ::testing::Test {
  protected:
    void SetUp() override { setVariantOverride(Variant::Light); }
    void TearDown() override { setVariantOverride(std::nullopt); }
};

struct PiecesCase {
    const char* name;
    QString text;
    float tracking;
    QStringList expected;
};

TEST(TextPieces, CutsTheTextByTracking) {
    // Cutting goes by character and not by QChar: the four-byte character takes two UTF-16 units
    // and must not be split between them. A lone half becomes U+FFFD instead. The literal "a\xFF"
    // "b" is written in two parts because the hex escape would otherwise take in the b.
    const PiecesCase cases[] = {
        {"no tracking keeps one piece", "Brand family", 0, {"Brand family"}},
        {"empty text without tracking is one empty piece", "", 0, {""}},
        {"empty text with tracking has no pieces", "", 1.2f, {}},
        {"tracking splits per character", "abc", 1.2f, {"a", "b", "c"}},
        {"a character outside the BMP stays whole",
         QString::fromUtf8("é\xF0\x9F\x93\xB7"),
         1,
         {QString::fromUtf8("é"), QString::fromUtf8("\xF0\x9F\x93\xB7")}},
        {"an invalid UTF-8 byte becomes U+FFFD",
         QString::fromUtf8("a\xFF"
                           "b"),
         1,
         {"a", QString(QChar(0xFFFD)), "b"}},
        {"an unpaired surrogate becomes U+FFFD",
         QString(QChar(0xD800)) + "x",
         1,
         {QString(QChar(0xFFFD)), "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textPieces(c.text, c.tracking), c.expected);
    }
}

struct LayoutCase {
    const char* name;
    TextAlign align;
    QSizeF cell;
    // Where the first piece must start; the others follow from it. A negative value means that the
    // row begins left of its cell.
    qreal firstX;
};

TEST(TextPieces, PlacesPiecesTrackingApartAndAligned) {
    const std::vector<QSizeF> pieces = {{10, 14}, {20, 16}, {5, 10}};
    const QSizeF min = piecesMinSize(pieces, 1.2f);
    // Three pieces have two gaps: 10 + 20 + 5 + 2 * 1.2 = 37.4, and the height is that of the
    // tallest piece. The tolerance is needed because 1.2f is not exactly 1.2.
    EXPECT_NEAR(min.width(), 35 + 2 * 1.2, 1e-5);
    EXPECT_EQ(min.height(), 16);

    // With a row 37.4 wide, the centre case starts at (100 - 37.4) / 2 = 31.3 and the trailing one
    // at 62.6. In the cell of 20 the start is -8.7, so the row sticks out equally on both sides
    // and is not squeezed.
    const LayoutCase cases[] = {
        {"leading starts at 0", TextAlign::Leading, {100, 20}, 0},
        {"centre splits the spare width", TextAlign::Center, {100, 20}, (100 - min.width()) / 2},
        {"centre in a narrow cell overflows both sides",
         TextAlign::Center,
         {20, 20},
         (20 - min.width()) / 2},
        {"trailing ends at the right edge", TextAlign::Trailing, {100, 20}, 100 - min.width()},
        {"unknown alignment counts as leading", static_cast<TextAlign>(7), {100, 20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRectF> rects = layoutPieces(pieces, 1.2f, c.align, c.cell);
        ASSERT_EQ(rects.size(), 3u);
        EXPECT_NEAR(rects[0].x(), c.firstX, 1e-5);
        EXPECT_NEAR(rects[1].x(), rects[0].right() + 1.2, 1e-5);
        EXPECT_NEAR(rects[2].x(), rects[1].right() + 1.2, 1e-5);
        for (size_t i = 0; i < 3; ++i) {
            // Pieces keep their own size and are centred in height one by one: in a cell 20 high,
            // the piece of 14 has its top at 3.
            EXPECT_EQ(rects[i].size(), pieces[i]);
            EXPECT_DOUBLE_EQ(rects[i].center().y(), c.cell.height() / 2);
        }
    }
    EXPECT_LT((20 - min.width()) / 2, 0);
    EXPECT_TRUE(layoutPieces({}, 1.2f, TextAlign::Center, {100, 20}).empty());
    EXPECT_EQ(piecesMinSize({}, 1.2f), QSizeF(0, 0));
}

TEST_F(ThemedWidgets, TextWithTrackingIsOnePartPerLetter) {
    std::unique_ptr<themedText> heading(newText("ABC", "pixhaul-muted", "helperText"));
    heading->setTracking(1.2f);
    // The parts are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(heading->parts().size(), 3u);
    qreal letters = 0;
    for (const auto& part : heading->parts()) letters += part.rect.width();
    EXPECT_GT(letters, 0);
    // Tracking goes between letters and not after the last one: three letters, two gaps, 2 * 1.2 =
    // 2.4.
    EXPECT_NEAR(heading->minSizeF().width(), letters + 2.4, 1e-4);
    EXPECT_NEAR(heading->parts()[1].rect.x(), heading->parts()[0].rect.right() + 1.2, 1e-4);

    heading->setTracking(0);
    ASSERT_EQ(heading->parts().size(), 1u);
    EXPECT_EQ(heading->parts()[0].text, "ABC");
}

TEST_F(ThemedWidgets, EmptyTextHasOneEmptyPartOnlyWithoutTracking) {
    std::unique_ptr<themedText> status(newText("", "foreground", "text"));
    ASSERT_EQ(status->parts().size(), 1u);
    EXPECT_EQ(status->minSizeF().width(), 0);
    EXPECT_GT(status->minSizeF().height(), 0);  // keeps its line height while empty

    // With tracking there is no piece left to give a height, so the line height checked above goes
    // as well and the widget asks for no room.
    status->setTracking(1.2f);
    EXPECT_TRUE(status->parts().empty());
    EXPECT_EQ(status->minSizeF(), QSizeF(0, 0));
    EXPECT_EQ(status->minimumSizeHint(), QSize(0, 0));
}

TEST_F(ThemedWidgets, TextSizeNameSetsTheFontHeight) {
    // Both widgets have the same text and colour, so the size name alone can make the difference
    // in height and width.
    std::unique_ptr<themedText> small(newText("Agj", "foreground", "helperText"));
    std::unique_ptr<themedText> large(newText("Agj", "foreground", "text"));
    EXPECT_LT(small->minSizeF().height(), large->minSizeF().height());
    EXPECT_LT(small->minSizeF().width(), large->minSizeF().width());
}

TEST_F(ThemedWidgets, SetTextAndSetColorRepaintOnlyOnChange) {
    QWidget window;
    window.resize(200, 40);
    themedText* count = newText("Idle", "pixhaul-muted", "text", &window);
    count->resize(200, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter paints(count);
    // The widget is asked to update on each try until the filter has seen a paint, which proves
    // that the counter works. Otherwise a count of zero further down would prove nothing.
    ASSERT_TRUE(eventually([&] {
        count->update();
        return paints.count > 0;
    }));
    // Lets the paints asked for above run out before the counter is reset, so that none of them is
    // taken for a repaint by the setters.
    drainEvents();

    paints.count = 0;
    count->SetText("Idle");
    count->SetColor("pixhaul-muted");
    drainEvents();
    EXPECT_EQ(paints.count, 0) << "unchanged values must not repaint";

    count->SetText("3 of 10 files");
    EXPECT_TRUE(eventually([&] { return paints.count > 0; })) << "a new text repaints";
    drainEvents();

    // The repaint for the new text has been drained by now, so a paint counted from here on
    // belongs to the colour.
    paints.count = 0;
    count->SetColor("pixhaul-danger");
    EXPECT_TRUE(eventually([&] { return paints.count > 0; })) << "a new colour repaints";
}

// A background task calls no setter itself: it posts each change through the one seam, and
// the changes arrive on the UI thread in the order they were posted.
TEST_F(ThemedWidgets, SettersFromABackgroundThreadArriveOnTheUiThreadInOrder) {
    std::unique_ptr<themedText> count(newText("Idle", "pixhaul-muted", "text"));
    std::unique_ptr<thinBar> bar(newThinBar());
    std::unique_ptr<themedRect> dot(newRect("pixhaul-faint", "", 4));
    QObject screen;
    const UiContext ui(&screen);
    std::thread monitor([&] {
        // The number is captured by value because the loop has moved on by the time the change
        // runs. The widgets are captured by reference and outlive the wait below.
        for (int i = 1; i <= 50; ++i) ui.post([&, i] { count->SetText(QString::number(i)); });
        ui.post([&] {
            count->SetColor("pixhaul-danger");
            bar->SetValue(0.5);
            dot->setFill("success");
        });
    });
    monitor.join();
    // Nothing is touched off the UI thread: the changes wait for the event loop.
    EXPECT_EQ(count->text(), "Idle");
    // The thread has finished by now, so the old values show that posting alone changed nothing.
    EXPECT_EQ(bar->value(), 0);
    QStringList seen;
    ASSERT_TRUE(eventually([&] {
        // Several changes can run in one turn of the event loop, so some numbers may not be seen.
        // That is why the loop below asks for rising values and not for the full row from 1 to 50.
        // "Idle" reads as 0, so it fits in front.
        if (seen.isEmpty() || seen.last() != count->text()) seen.append(count->text());
        // The fill is set by the very last post, after the text has reached 50, so waiting for
        // both means that the colour and the bar's value have arrived too.
        return count->text() == "50" && dot->fill() == "success";
    }));
    EXPECT_EQ(count->color(), "pixhaul-danger");
    EXPECT_EQ(bar->value(), 0.5);
    for (qsizetype i = 1; i < seen.size(); ++i) {
        EXPECT_LT(seen[i - 1].toInt(), seen[i].toInt()) << "changes arrive in order";
    }
}

TEST_F(ThemedWidgets, RectDrawsNothingWithoutNames) {
    std::unique_ptr<themedRect> rect(newRect("", "", 4));
    rect->resize(20, 10);
    EXPECT_TRUE(allTransparent(renderOf(rect.get())));
    EXPECT_EQ(rect->minimumSizeHint(), QSize(0, 0));
    rect->setMinSize({0, 1});
    EXPECT_EQ(rect->minimumSizeHint(), QSize(0, 1));
}

TEST_F(ThemedWidgets, RectStrokeIsOneUnitWide) {
    std::unique_ptr<themedRect> rect(newRect("", "pixhaul-line", 0));
    rect->resize(20, 10);
    const QImage image = renderOf(rect.get());
    // In a rectangle 20 wide the outer columns are 0 and 19. Column 1 must already be clear, so
    // the line is neither wider than one unit nor blurred across two pixels.
    EXPECT_EQ(image.pixelColor(0, 5), appColor("pixhaul-line"));
    EXPECT_EQ(image.pixelColor(19, 5), appColor("pixhaul-line"));
    EXPECT_EQ(image.pixelColor(10, 0), appColor("pixhaul-line"));
    EXPECT_EQ(image.pixelColor(1, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(10, 5).alpha(), 0);
}

TEST_F(ThemedWidgets, RectResolvesItsSubtreeThemeAndTheVariantAtPaintTime) {
    QWidget parent;
    parent.resize(20, 20);
    themedRect* rect = newRect("pixhaul-field", "", 0, &parent);
    rect->resize(20, 20);
    EXPECT_EQ(renderOf(rect).pixelColor(10, 10), QColor(0xF1, 0xF3, 0xF6));

    // No setter is called on the rectangle from here on. The same object goes from the field
    // colour to the error colour, then to the dark error colour, which works because it keeps the
    // name and looks it up at each paint.
    setThemeOverride(&parent, std::make_shared<overrideTheme>(
                                  std::map<QString, QString>{{"pixhaul-field", "error"}}));
    EXPECT_EQ(renderOf(rect).pixelColor(10, 10), QColor(0xB4, 0x2F, 0x26));

    setVariantOverride(Variant::Dark);
    EXPECT_EQ(renderOf(rect).pixelColor(10, 10), QColor(0xF4, 0x7A, 0x70));
}

struct BarCase {
    const char* name;
    QSize size;
    // What is handed to SetValue, and below it what value() must then return; they differ where
    // the bar limits its input.
    double set;
    double stored;
    int fillWidth;
    int top;
};

TEST_F(ThemedWidgets, ThinBarClampsAndPlacesTrackAndFill) {
    // The bar is 8 high and centred, so a widget of 20 puts it at (20 - 8) / 2 = 6 and one of 40
    // at 16. The fill is the stored value times the width: 0.5 * 240 = 120. NaN needs its own case
    // because comparisons with it are false, so a simple clamp can let it through.
    const BarCase cases[] = {
        {"a quarter of 100 is 25 wide", {100, 20}, 0.25, 0.25, 25, 6},
        {"above 1 is full", {100, 8}, 1.5, 1, 100, 0},
        {"below 0 is empty", {100, 8}, -0.2, 0, 0, 0},
        {"NaN counts as nothing done", {100, 8}, std::nan(""), 0, 0, 0},
        {"a tall bar centres its 8 units", {240, 40}, 0.5, 0.5, 120, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<thinBar> bar(newThinBar());
        bar->resize(c.size);
        bar->show();  // a hidden widget gets its resize only when shown
        bar->SetValue(c.set);
        EXPECT_EQ(bar->value(), c.stored);
        EXPECT_EQ(bar->trackRect()->geometry(), QRect(0, c.top, c.size.width(), 8));
        EXPECT_EQ(bar->fillRect()->geometry(), QRect(0, c.top, c.fillWidth, 8));
    }
    std::unique_ptr<thinBar> bar(newThinBar());
    EXPECT_EQ(bar->minimumSizeHint(), QSize(0, 8));
    EXPECT_EQ(bar->trackRect()->fill(), "pixhaul-field");
    EXPECT_EQ(bar->fillRect()->fill(), "primary");
    // The geometry can also be asked for without a widget and agrees with the first case above.
    EXPECT_EQ(placeThinBar({100, 20}, 0.25).fill, QRectF(0, 6, 25, 8));
}

TEST_F(ThemedWidgets, TintedIconIsDrawnInTheNamedColourInAFixedBox) {
    std::unique_ptr<QWidget> box(tintedIcon("info", "pixhaul-muted", 16));
    EXPECT_EQ(box->minimumSizeHint(), QSize(16, 16));
    EXPECT_EQ(box->maximumSize(), QSize(16, 16));
    box->resize(16, 16);
    // The box is not shown, so its layout has not run yet. Activating it gives the icon inside its
    // place before the box is drawn.
    box->layout()->activate();
    const QImage image = renderOf(box.get());
    const QColor muted = appColor("pixhaul-muted");
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128) continue;  // edges lose precision when unpremultiplied
            ++solid;
            EXPECT_NEAR(pixel.red(), muted.red(), 3) << "at " << x << "," << y;
            EXPECT_NEAR(pixel.green(), muted.green(), 3) << "at " << x << "," << y;
            EXPECT_NEAR(pixel.blue(), muted.blue(), 3) << "at " << x << "," << y;
        }
    }
    // Pixels that are mostly transparent are skipped above, so a blank box would pass each colour
    // check. At least 8 of its 256 pixels must have been compared.
    EXPECT_GE(solid, 8) << "the icon must draw something";
}

}  // namespace
}  // namespace pixhaul::ui
