// The window's layouts: their geometry as pure functions, then on real widgets.
#include "ui/layouts/layouts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/eventually.h"
#include "ui/layouts/geometry.h"
#include "ui/theme/theme.h"

namespace pixhaul::ui {

// Readable failures for the geometry's values.
void PrintTo(const Placement& p, std::ostream* os) {
    // An unplaced child has no meaningful rectangle, so printing one would mislead.
    if (!p.placed) {
        *os << "untouched";
        return;
    }
    *os << "(" << p.rect.x << ", " << p.rect.y << ", " << p.rect.w << " x " << p.rect.h << ")";
}
// googletest finds PrintTo through the argument's namespace, so both overloads stand in
// pixhaul::ui, outside the unnamed namespace below.
void PrintTo(const LayoutSize& s, std::ostream* os) { *os << s.w << " x " << s.h; }

namespace {

using pixhaul::testing::eventually;

// ---- pure geometry -------------------------------------------------------------------

LayoutChild child(LayoutSize min, bool visible, std::function<float(float)> heightForWidth = {}) {
    // An empty heightForWidth marks a child whose height does not depend on its width.
    LayoutChild c;
    c.min = min;
    c.visible = visible;
    c.heightForWidth = std::move(heightForWidth);
    return c;
}
LayoutChild kid(float w, float h) { return child({w, h}, true); }
LayoutChild hiddenKid(float w, float h) { return child({w, h}, false); }
// Wrapped text: as tall as its area needs at a given width; alone it is minW wide and tall.
LayoutChild wrapping(float minW, float area) {
    // Rounds up, as a partly filled line still takes a whole one. wrapping(40, 6000) has a minimum
    // of 40 x 150, needs 20 at width 300 and 40 at width 150.
    return child({minW, std::ceil(area / minW)}, true,
                 [area](float w) { return std::ceil(area / w); });
}
// A child that takes `grow` shares of a column's spare height.
LayoutChild growing(float w, float h, float grow, bool visible = true) {
    // The minimum stays w x h; grow matters only when height is left over after the minimums and
    // gaps.
    LayoutChild c = child({w, h}, visible);
    c.grow = grow;
    return c;
}
// A scroll area of minimum height h whose content is `content` tall at any width.
LayoutChild scrolling(float h, float content) {
    LayoutChild c = kid(10, h);
    // The minimum height and the content's height are separate on purpose: a page can give the
    // area its full content height when there is room, and shrink it when there is not.
    c.contentHeightForWidth = [content](float) { return content; };
    return c;
}
Placement at(float x, float y, float w, float h) { return {true, {x, y, w, h}}; }
// A default placement means the layout did not touch the child. Expected lists still hold an entry
// for it, so positions in the list match the children.
const Placement untouched{};

using LayoutFn = std::function<Placements(LayoutChildren, LayoutSize)>;
using MinFn = std::function<LayoutSize(LayoutChildren)>;

// The geometries are unrelated types, and wrapping their calls in std::function lets one table
// hold them all. The lambda keeps its own copy of the geometry, which is const there, so layout
// must be callable on a const object.
template <class G>
LayoutFn layoutOf(G g) {
    return [g](LayoutChildren c, LayoutSize s) { return g.layout(c, s); };
}
template <class G>
MinFn minOf(G g) {
    return [g](LayoutChildren c) { return g.minSize(c); };
}

// One row of the geometry table. expected has one entry per child, in child order. expectedMin is
// computed from the children alone and does not depend on cell, which is why a row can have a cell
// smaller than its minimum.
struct GeometryCase {
    std::string name;
    LayoutFn layout;
    MinFn minSize;
    std::vector<LayoutChild> children;
    LayoutSize cell;
    Placements expected;
    LayoutSize expectedMin;
};

// Takes the geometry once and derives both functions from it, so a row cannot test the layout of
// one setting against the minimum of another.
template <class G>
GeometryCase geometryCase(std::string name, G g, std::vector<LayoutChild> children, LayoutSize cell,
                          Placements expected, LayoutSize expectedMin) {
    return {std::move(name),     layoutOf(g), minOf(g), std::move(children), cell,
            std::move(expected), expectedMin};
}

// Hidden children are treated in two ways. vstack, hstack and the trailing objects of formRow,
// trailingLayout and selectTagLayout leave them untouched. Fixed, inset, grid, edges, page,
// readable column and stack place them like the others. The minimum follows its own rule: stack
// places hidden children but does not count them, while formRow leaves a hidden trailing object
// alone and still counts its width, 184 + 100 + 80 = 364.
TEST(LayoutGeometry, PlacesChildrenAndReportsMinimum) {
    // Some rows worked out. formRow: the field starts at 184, and a trailing object 80 wide starts
    // at 600 - 80 = 520; with 16 between them the field gets 520 - 16 - 184 = 320. Grid: (416 - 2
    // * 16) / 3 = 128 per column, and rows start 32 + 4 = 36 apart. Growing vstack: the minimums
    // and gaps take 20 + 30 + 10 + 20 = 80 of 200, and the spare 120 is shared 1 to 3, giving 30 +
    // 30 = 60 and 10 + 90 = 100. Growing page bottom: 830 - 64 - 300 = 466.
    const std::vector<GeometryCase> cases = {
        geometryCase("vstack skips a hidden child and its gap", vstack{12},
                     {kid(40, 20), hiddenKid(90, 50), kid(60, 30)}, {200, 500},
                     {at(0, 0, 200, 20), untouched, at(0, 32, 200, 30)}, {60, 62}),
        geometryCase("vstack with every child hidden", vstack{12},
                     {hiddenKid(40, 20), hiddenKid(60, 30)}, {200, 500}, {untouched, untouched},
                     {0, 0}),
        geometryCase("vstack with one child adds no gap", vstack{12}, {kid(40, 20)}, {200, 500},
                     {at(0, 0, 200, 20)}, {40, 20}),
        geometryCase("hstack fillLast stretches the only visible child", hstack{8, true},
                     {hiddenKid(30, 10), kid(100, 20)}, {300, 40}, {untouched, at(0, 10, 300, 20)},
                     {100, 20}),
        geometryCase("hstack fillLast keeps a wider last child's minimum", hstack{16, true},
                     {kid(100, 20), kid(250, 20)}, {300, 20},
                     {at(0, 0, 100, 20), at(116, 0, 250, 20)}, {366, 20}),
        geometryCase("hstack child taller than the cell gets the cell's height", hstack{0},
                     {kid(50, 80)}, {200, 40}, {at(0, 0, 50, 40)}, {50, 80}),
        geometryCase("hstack centres vertically and skips hidden children", hstack{8},
                     {kid(30, 10), hiddenKid(40, 10), kid(20, 20)}, {200, 30},
                     {at(0, 10, 30, 10), untouched, at(38, 5, 20, 20)}, {58, 20}),
        geometryCase("fixed w 0 h 40 stretches across and centres", fixedLayout{0, 40},
                     {kid(120, 30)}, {500, 60}, {at(0, 10, 500, 40)}, {120, 40}),
        geometryCase("fixed 168 x 44 stays at the left edge", fixedLayout{168, 44}, {kid(80, 30)},
                     {600, 60}, {at(0, 8, 168, 44)}, {168, 44}),
        geometryCase("fixed 0 x 0 follows the largest child, hidden ones too", fixedLayout{0, 0},
                     {kid(50, 20), hiddenKid(80, 10)}, {300, 40},
                     {at(0, 10, 300, 20), at(0, 10, 300, 20)}, {80, 20}),
        geometryCase("fixed with a negative width uses the children's width", fixedLayout{-1, 10},
                     {kid(50, 20)}, {300, 40}, {at(0, 15, 50, 10)}, {50, 10}),
        geometryCase("inset of -8 lets the child overhang", insetLayout{-8, -8, -8, -8},
                     {kid(100, 20)}, {300, 50}, {at(-8, -8, 316, 66)}, {84, 4}),
        geometryCase("inset counts a hidden child", insetLayout{24, 32, 24, 32},
                     {hiddenKid(100, 20)}, {300, 100}, {at(32, 24, 236, 52)}, {164, 68}),
        geometryCase("inset minimum never goes negative", insetLayout{-30, 0, -30, 0},
                     {kid(10, 20)}, {10, 20}, {at(0, -30, 10, 80)}, {10, 0}),
        geometryCase("formRow line 0: label on the first 40, field from 184", formRow{0},
                     {kid(60, 18), kid(200, 40)}, {600, 72},
                     {at(0, 11, 160, 18), at(184, 0, 416, 72)}, {384, 40}),
        geometryCase("formRow line 20 with a visible trailing object", formRow{20},
                     {kid(50, 16), kid(100, 8), kid(80, 16)}, {600, 20},
                     {at(0, 2, 160, 16), at(184, 0, 320, 20), at(520, 2, 80, 16)}, {364, 20}),
        geometryCase("formRow with a hidden trailing object leaves it alone", formRow{20},
                     {kid(50, 16), kid(100, 8), hiddenKid(80, 16)}, {600, 20},
                     {at(0, 2, 160, 16), at(184, 0, 416, 20), untouched}, {364, 20}),
        geometryCase("formRow shorter than its line centres on the cell", formRow{0},
                     {kid(50, 20), kid(100, 30)}, {600, 30},
                     {at(0, 5, 160, 20), at(184, 0, 416, 30)}, {284, 40}),
        geometryCase("formRow field never gets a negative width", formRow{0},
                     {kid(50, 20), kid(100, 30)}, {100, 40},
                     {at(0, 10, 160, 20), at(184, 0, 0, 40)}, {284, 40}),
        geometryCase("trailing object lies on the main object's right end", trailingLayout{},
                     {kid(200, 32), kid(24, 16)}, {300, 32},
                     {at(0, 0, 300, 32), at(268, 8, 24, 16)}, {240, 32}),
        geometryCase("hidden trailing object: the main object alone", trailingLayout{},
                     {kid(200, 32), hiddenKid(24, 40)}, {300, 32}, {at(0, 0, 300, 32), untouched},
                     {200, 32}),
        geometryCase("grid 3 x 32 fills rows of 128-wide cells", gridLayout{3, 32, 16, 4},
                     {kid(100, 20), kid(100, 20), hiddenKid(100, 20), kid(100, 20), kid(90, 20)},
                     {416, 68},
                     {at(0, 0, 128, 32), at(144, 0, 128, 32), at(288, 0, 128, 32),
                      at(0, 36, 128, 32), at(144, 36, 128, 32)},
                     {332, 68}),
        geometryCase("grid with cols 0 counts as one column", gridLayout{0, 10, 0, 2},
                     {kid(10, 5), kid(10, 5)}, {50, 22}, {at(0, 0, 50, 10), at(0, 12, 50, 10)},
                     {10, 22}),
        geometryCase("edges: both ends centred, height a minimum", edgesLayout{32, 64},
                     {kid(120, 20), kid(90, 20)}, {900, 64},
                     {at(32, 22, 120, 20), at(778, 22, 90, 20)}, {290, 64}),
        geometryCase("edges: a taller child raises the minimum", edgesLayout{0, 44},
                     {kid(60, 32), hiddenKid(96, 50)}, {400, 50},
                     {at(0, 9, 60, 32), at(304, 0, 96, 50)}, {172, 50}),
        geometryCase("selectTag puts the tag after the text", selectTagLayout{50},
                     {kid(200, 40), kid(30, 16)}, {300, 40},
                     {at(0, 0, 300, 40), at(74, 12, 30, 16)}, {200, 40}),
        geometryCase("selectTag with its tag hidden places only the select box",
                     selectTagLayout{50}, {kid(200, 40), hiddenKid(30, 16)}, {300, 40},
                     {at(0, 0, 300, 40), untouched}, {200, 40}),
        geometryCase("page: bars at their heights, middle takes the rest", pageLayout{},
                     {kid(300, 64), hiddenKid(500, 100), kid(400, 85)}, {980, 830},
                     {at(0, 0, 980, 64), at(0, 64, 980, 681), at(0, 745, 980, 85)}, {500, 249}),
        geometryCase("page shorter than its bars: the middle gets no height", pageLayout{},
                     {kid(10, 64), kid(10, 100), kid(10, 85)}, {100, 100},
                     {at(0, 0, 100, 64), at(0, 64, 100, 0), at(0, 15, 100, 85)}, {10, 249}),
        geometryCase("vstack shares the spare height among growing children by their grow",
                     vstack{10}, {kid(40, 20), growing(40, 30, 1), growing(40, 10, 3)}, {200, 200},
                     {at(0, 0, 200, 20), at(0, 30, 200, 60), at(0, 100, 200, 100)}, {40, 80}),
        geometryCase("vstack: a hidden growing child takes nothing", vstack{10},
                     {kid(40, 20), growing(40, 30, 1, false)}, {200, 200},
                     {at(0, 0, 200, 20), untouched}, {40, 20}),
        geometryCase("page, bottom that grows: the form whole, the log the rest", pageLayout{},
                     {kid(300, 64), scrolling(40, 300), growing(400, 150, 1)}, {980, 830},
                     {at(0, 0, 980, 64), at(0, 64, 980, 300), at(0, 364, 980, 466)}, {400, 254}),
        geometryCase("page, bottom that grows, form too tall: the bottom at its minimum",
                     pageLayout{}, {kid(300, 64), scrolling(40, 700), growing(400, 150, 1)},
                     {980, 830}, {at(0, 0, 980, 64), at(0, 64, 980, 616), at(0, 680, 980, 150)},
                     {400, 254}),
        geometryCase("page, bottom that does not grow: the middle takes the rest", pageLayout{},
                     {kid(300, 64), scrolling(40, 300), kid(400, 150)}, {980, 830},
                     {at(0, 0, 980, 64), at(0, 64, 980, 616), at(0, 680, 980, 150)}, {400, 254}),
        geometryCase("readable column: no wider than its maximum, at the left", readableColumn{960},
                     {kid(300, 20), hiddenKid(500, 40)}, {1800, 900},
                     {at(0, 0, 960, 900), at(0, 0, 960, 900)}, {500, 40}),
        geometryCase("readable column narrower than its maximum: the cell's width",
                     readableColumn{960}, {kid(300, 20)}, {700, 50}, {at(0, 0, 700, 50)},
                     {300, 20}),
        geometryCase("overlay moves nothing and needs no room", overlayLayout{}, {kid(300, 200)},
                     {900, 800}, {untouched}, {0, 0}),
        geometryCase("stack fills the cell; minimum from visible children", StackLayout{},
                     {kid(100, 30), hiddenKid(300, 300), kid(80, 40)}, {200, 50},
                     {at(0, 0, 200, 50), at(0, 0, 200, 50), at(0, 0, 200, 50)}, {100, 40}),
    };
    // Each row checks both answers for the same children, so a change to one rule that forgets the
    // other shows up here. The rows that are too small for their children show which side gives
    // way: a page 100 tall keeps both bars at full height, lets them overlap, and gives the middle
    // 0.
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the floats exactly. This works because the numbers in the table come out whole,
        // such as 384 / 3 = 128.
        EXPECT_EQ(c.layout(c.children, c.cell), c.expected);
        EXPECT_EQ(c.minSize(c.children), c.expectedMin);
    }
}

// A container reports its children's grow as its own, so that an outer column can hand it spare
// height. A hidden child must not count, or the column would leave an empty area for it.
TEST(LayoutGeometry, ContainersGrowWhenAVisibleChildDoes) {
    const std::vector<LayoutChild> oneGrows = {kid(10, 10), growing(10, 10, 2)};
    const std::vector<LayoutChild> hiddenGrows = {kid(10, 10), growing(10, 10, 2, false)};
    EXPECT_EQ(vstack{}.growth(oneGrows), 2);
    EXPECT_EQ(vstack{}.growth(hiddenGrows), 0);
    EXPECT_EQ(StackLayout{}.growth(oneGrows), 2);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((insetLayout{1, 2, 3, 4}.growth(oneGrows)), 2);
    EXPECT_EQ(readableColumn{}.growth(hiddenGrows), 0);
}

TEST(LayoutGeometry, ReadableColumnWrapsTextAtItsOwnWidth) {
    const std::vector<LayoutChild> text = {wrapping(100, 9600)};
    // The cell offers 1800 but the column stops at 960, so the text needs 9600 / 960 = 10.
    // Measuring at 1800 would give 6 and cut the text. At 480 the cell is the narrower one: 9600 /
    // 480 = 20.
    EXPECT_EQ(readableColumn{960}.minHeightForWidth(text, 1800), 10);
    EXPECT_EQ(readableColumn{960}.minHeightForWidth(text, 480), 20);
}

TEST(LayoutGeometry, FormRowLineHeightDefaultsTo40) {
    EXPECT_EQ(formRow{0}.lineHeight(), 40);
    // Zero and negative values both mean the default, not an empty line.
    EXPECT_EQ(formRow{-5}.lineHeight(), 40);
    EXPECT_EQ(formRow{20}.lineHeight(), 20);
}

TEST(LayoutGeometry, FixedSizeIsItsMinimum) {
    const std::vector<LayoutChild> none;
    EXPECT_EQ((fixedLayout{0, 0}.size(none)), (LayoutSize{0, 0}));
    EXPECT_EQ((fixedLayout{8, 8}.size(none)), (LayoutSize{8, 8}));
    const std::vector<LayoutChild> two = {kid(30, 5), kid(10, 25)};
    // Each axis takes its own largest child: 30 comes from the first and 25 from the second. With
    // no children the automatic size is 0 x 0.
    EXPECT_EQ((fixedLayout{0, 0}.size(two)), (LayoutSize{30, 25}));
}

// Wrapped text inside the blocks around it: the height follows the width they pass on.
struct WidthCase {
    std::string name;
    // Asks for the height at a given width, which the plain minimum cannot answer: the minimum of
    // wrapped text is measured at its narrowest and would be far too tall.
    std::function<float(LayoutChildren, float)> heightAt;
    std::vector<LayoutChild> children;
    float width;
    float expected;
};

// Same wrapping as layoutOf and minOf, for the height at a width.
template <class G>
std::function<float(LayoutChildren, float)> heightOf(G g) {
    return [g](LayoutChildren c, float w) { return g.minHeightForWidth(c, w); };
}

TEST(LayoutGeometry, HeightFollowsTheWidthGivenToWrappedText) {
    // The areas are chosen so that the width passed on shows in the result. hstack: 600 - 168 - 16
    // = 416, and 41600 / 416 = 100. formRow with a trailing object: 600 - 184 - 80 - 16 = 320, and
    // 32000 / 320 = 100. Inset: 300 - 64 = 236, and 9360 / 236 rounds up to 40, plus 20 above and
    // below. The hidden child's 999 would stand out at once if it were counted.
    const std::vector<WidthCase> cases = {
        {"vstack at full width",
         heightOf(vstack{2}),
         {wrapping(40, 6000), kid(100, 20)},
         300,
         20 + 2 + 20},
        {"vstack narrower: taller",
         heightOf(vstack{2}),
         {wrapping(40, 6000), kid(100, 20)},
         150,
         40 + 2 + 20},
        {"vstack skips a hidden wrapped child",
         heightOf(vstack{2}),
         {child({40, 150}, false, [](float) { return 999.0f; }), kid(100, 20)},
         300,
         20},
        {"hstack fillLast wraps in the rest of the row",
         heightOf(hstack{16, true}),
         {kid(168, 44), wrapping(40, 41600)},
         600,
         100},
        {"hstack short text: the tallest fixed child",
         heightOf(hstack{16, true}),
         {kid(168, 44), wrapping(40, 4160)},
         600,
         44},
        {"formRow passes the field column's width",
         heightOf(formRow{0}),
         {kid(50, 20), wrapping(40, 41600)},
         600,
         100},
        {"formRow with a trailing object narrows the field",
         heightOf(formRow{20}),
         {kid(50, 20), wrapping(40, 32000), kid(80, 10)},
         600,
         100},
        {"inset takes its sides off the width",
         heightOf(insetLayout{20, 32, 20, 32}),
         {wrapping(40, 9360)},
         300,
         20 + 40 + 20},
        {"fixed with height 0 follows the content",
         heightOf(fixedLayout{0, 0}),
         {wrapping(40, 3000)},
         300,
         10},
        {"fixed with a height keeps it",
         heightOf(fixedLayout{0, 44}),
         {wrapping(40, 30000)},
         300,
         44},
        {"fixed width 360 wraps at 360",
         heightOf(fixedLayout{360, 0}),
         {wrapping(40, 3600)},
         900,
         10},
        {"page sums its parts at that width",
         heightOf(pageLayout{}),
         {kid(10, 64), kid(10, 100), wrapping(40, 9800)},
         980,
         174},
        {"stack: the tallest visible child",
         heightOf(StackLayout{}),
         {wrapping(40, 3000), kid(10, 5)},
         100,
         30},
        {"trailing: the main object's height",
         heightOf(trailingLayout{}),
         {wrapping(40, 3000), kid(10, 5)},
         100,
         30},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected heights include the gaps and fixed parts as well as the text: the page row
        // is 64 + 100 + 9800 / 980 = 174.
        EXPECT_EQ(c.heightAt(c.children, c.width), c.expected);
    }
}

TEST(LayoutGeometry, WrappedChildrenAreSizedForTheirWidth) {
    // At width 150 the text needs 6000 / 150 = 40 instead of its minimum height of 150, so the
    // second child starts at 40 + 2 = 42. Nothing here grows, so the rest of the 500 stays empty.
    const std::vector<LayoutChild> column = {wrapping(40, 6000), kid(100, 20)};
    EXPECT_EQ((vstack{2}.layout(column, {150, 500})),
              (Placements{at(0, 0, 150, 40), at(0, 42, 150, 20)}));

    // The footer's action row: a long summary makes the row taller and the 44-high box
    // stays centred on the whole row.
    const std::vector<LayoutChild> row = {kid(168, 44), wrapping(40, 41600)};
    // The text gets 600 - 168 - 16 = 416 and fills the row's height of 100. The box keeps its 44
    // and moves to (100 - 44) / 2 = 28.
    EXPECT_EQ((hstack{16, true}.layout(row, {600, 100})),
              (Placements{at(0, 28, 168, 44), at(184, 0, 416, 100)}));
}

// ---- on widgets ----------------------------------------------------------------------

// A widget with a chosen minimum size; with an area it wraps like text.
class Box : public QWidget {
  public:
    explicit Box(QSize min, QWidget* parent = nullptr) : QWidget(parent), min_(min) {}
    Box(QSize min, int area) : min_(min), area_(area) {
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The preferred and the minimum size are the same, so a test's expected numbers do not depend
    // on which of the two a layout reads.
    QSize sizeHint() const override { return min_; }
    QSize minimumSizeHint() const override { return min_; }
    int heightForWidth(int w) const override {
        // Adding w - 1 before the integer division rounds up: area 100 at width 30 gives 129 / 30
        // = 4. Qt reads -1 as a height that does not depend on the width.
        return area_ > 0 && w > 0 ? (area_ + w - 1) / w : -1;
    }
    void setMin(QSize min) {
        min_ = min;
        updateGeometry();
    }
    void setArea(int area) {
        area_ = area;
        updateGeometry();
    }

  private:
    QSize min_;
    int area_ = 0;
};

// Shows a top-level container at a size and waits until its layout has run.
void showAt(QWidget* window, QSize size) {
    window->resize(size);
    window->show();
    // A failed ASSERT returns from this helper but does not stop the calling test, whose own
    // checks still run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Layout requests are posted events, so being exposed is not enough; this delivers those that
    // are waiting.
    QCoreApplication::processEvents();
}

TEST(LayoutWidgets, VstackSkipsHiddenChildrenAndReflowsWhenOneIsShown) {
    auto* a = new Box({40, 20});
    auto* b = new Box({90, 50});
    auto* c = new Box({60, 30});
    // An explicit hide holds when the parent is shown later. Without it, showing the column would
    // show this box too.
    b->hide();
    // An unlikely rectangle, so that any attempt by the layout to move the hidden box is visible.
    b->setGeometry(5, 6, 7, 8);
    // The boxes have no parent until the container takes them in, and from then on the column's
    // owner is enough to delete them.
    std::unique_ptr<QWidget> column(container(vstack{12}, {a, b, c}));
    // Height 20 + 12 + 30 = 62, one gap for two visible children; width 60 from the wider visible
    // one, not the hidden 90.
    EXPECT_EQ(column->minimumSizeHint(), QSize(60, 62));
    showAt(column.get(), {200, 300});

    EXPECT_EQ(a->geometry(), QRect(0, 0, 200, 20));
    EXPECT_EQ(c->geometry(), QRect(0, 32, 200, 30));
    EXPECT_EQ(b->geometry(), QRect(5, 6, 7, 8)) << "a hidden child is not moved";

    b->show();
    // Showing a child posts a layout request, so the new position arrives with a later event. The
    // third box moves to 20 + 12 + 50 + 12 = 94.
    EXPECT_TRUE(eventually([&] { return c->geometry() == QRect(0, 94, 200, 30); }));
    EXPECT_EQ(b->geometry(), QRect(0, 32, 200, 50));
    // Three visible boxes and two gaps: 20 + 50 + 30 + 24 = 124.
    EXPECT_EQ(column->minimumSizeHint(), QSize(90, 124));
}

// A container grows by what its children grow by; the layouts keep that answer, so it must
// follow a grandchild that is shown or hidden later.
TEST(LayoutWidgets, AColumnFollowsAGrowingGrandchildShownAndHiddenLater) {
    auto* top = new Box({100, 20});
    auto* grower = new Box({100, 30});
    // sizePolicy() returns a copy, so the changed one has to be set back. The vertical stretch is
    // what the layouts read as the child's grow.
    QSizePolicy growing = grower->sizePolicy();
    growing.setVerticalStretch(1);
    grower->setSizePolicy(growing);
    grower->hide();
    QWidget* middle = container(vstack{0}, {grower});
    auto* bottom = new Box({100, 20});
    std::unique_ptr<QWidget> column(container(vstack{0}, {top, middle, bottom}));
    showAt(column.get(), {200, 300});
    // With its one child hidden, the middle container is still visible but takes no height, so the
    // bottom box follows the top one directly.
    EXPECT_EQ(bottom->geometry(), QRect(0, 20, 200, 20));

    grower->show();
    // The middle now gets 300 - 20 - 20 = 260, which puts the bottom at 280. If the outer column
    // still used its old answer for grow, the middle would get just its minimum of 30 and the
    // bottom would stop at 50.
    EXPECT_TRUE(eventually([&] { return bottom->geometry() == QRect(0, 280, 200, 20); }))
        << "bottom at y " << bottom->geometry().y();
    EXPECT_EQ(middle->geometry(), QRect(0, 20, 200, 260));

    // Checks the other direction too: once the child is hidden, the container must give its share
    // back.
    grower->hide();
    EXPECT_TRUE(eventually([&] { return bottom->geometry() == QRect(0, 20, 200, 20); }))
        << "bottom at y " << bottom->geometry().y();
}

TEST(LayoutWidgets, LayoutsThatIgnoreVisibilityStillPlaceAndCountHiddenChildren) {
    auto* top = new Box({100, 64});
    auto* middle = new Box({500, 10});
    auto* bottom = new Box({100, 85});
    middle->hide();
    std::unique_ptr<QWidget> page(container(pageLayout{}, {top, middle, bottom}));
    // The hidden middle is counted: its 500 is the widest, and 64 + 10 + 85 = 159.
    EXPECT_EQ(page->minimumSizeHint(), QSize(500, 159));
    showAt(page.get(), {980, 830});
    // The hidden middle still receives the height between the bars, 830 - 64 - 85 = 681.
    EXPECT_EQ(middle->geometry(), QRect(0, 64, 980, 681));
    EXPECT_EQ(bottom->geometry(), QRect(0, 745, 980, 85));

    auto* text = new Box({100, 20});
    text->hide();
    std::unique_ptr<QWidget> padded(inset(-8, -8, -8, -8, text));
    // Negative margins reduce the minimum, 100 - 16 = 84 and 20 - 16 = 4, while the child itself
    // is made larger than the cell by the same 16 on each axis.
    EXPECT_EQ(padded->minimumSizeHint(), QSize(84, 4));
    showAt(padded.get(), {300, 50});
    EXPECT_EQ(text->geometry(), QRect(-8, -8, 316, 66));
}

TEST(LayoutWidgets, ChildrenGetExactlyTheirBoxWhateverTheirSizePolicy) {
    auto* button = new QPushButton("Start copying");
    // This is the condition the test depends on. Qt's own layouts hold a widget with a Fixed
    // policy to its size hint, so with another policy the height of 44 would prove little.
    ASSERT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    std::unique_ptr<QWidget> box(fixed(168, 44, {button}));
    EXPECT_EQ(box->minimumSizeHint(), QSize(168, 44));
    showAt(box.get(), {600, 60});
    EXPECT_EQ(button->geometry(), QRect(0, 8, 168, 44));
}

// A width of 417 gives columns of (417 - 32) / 3 = 128.33, so the edges fall between pixels.
// Rounding edges gives columns at 0 to 128, 144 to 273 and 289 to 417, with gaps of 16 each.
// Rounding positions and widths separately would end the second column at 144 + 128 = 272 and make
// the next gap 17.
TEST(LayoutWidgets, GridCellsAtFractionalWidthsNeitherOverlapNorPart) {
    QList<QWidget*> boxes;
    for (int i = 0; i < 5; ++i) boxes.append(new Box({50, 20}));
    std::unique_ptr<QWidget> grid(container(gridLayout{3, 32, 16, 4}, boxes));
    showAt(grid.get(), {417, 68});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // QRect::right() is the last column inside the rectangle, so the distance to the next box
        // needs the extra 1 taken off.
        EXPECT_EQ(boxes[i + 1]->geometry().left() - boxes[i]->geometry().right() - 1, 16);
    }
    EXPECT_EQ(boxes[2]->geometry().right() + 1, 417);
    EXPECT_EQ(boxes[3]->geometry(), QRect(0, 36, 128, 32));
}

TEST(LayoutWidgets, StackFillsAndDrawsLaterChildrenOnTop) {
    // Qt stacks siblings in the order they became children, which would put the box named earlier
    // on top. The order of addWidget has to win over that.
    auto* holder = new QWidget;
    auto* later = new Box({10, 10}, holder);  // created first, added last
    auto* earlier = new Box({30, 20}, holder);
    auto* layout = new GeometryLayout(StackLayout{});
    holder->setLayout(layout);
    layout->addWidget(earlier);
    layout->addWidget(later);
    std::unique_ptr<QWidget> root(holder);
    EXPECT_EQ(root->minimumSizeHint(), QSize(30, 20));
    showAt(root.get(), {200, 100});
    EXPECT_EQ(earlier->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(later->geometry(), QRect(0, 0, 200, 100));
    // Both boxes cover the same area, so the one found at its centre is the one drawn on top.
    EXPECT_EQ(root->childAt(100, 50), static_cast<QWidget*>(later));
}

TEST(LayoutWidgets, OverlayLeavesItsChildrenWhereTheirOwnerPutThem) {
    auto* card = new Box({300, 200});
    std::unique_ptr<QWidget> layer(container(overlayLayout{}, {card}));
    // Set before the layer is shown, so the first layout pass would already overwrite it if the
    // overlay placed its children.
    card->setGeometry(40, 50, 300, 120);
    EXPECT_EQ(layer->minimumSizeHint(), QSize(0, 0));
    showAt(layer.get(), {900, 800});
    EXPECT_EQ(card->geometry(), QRect(40, 50, 300, 120));
}

// The footer's shape: a page whose bottom block holds a button box and wrapped summary text.
TEST(LayoutWidgets, WrappedTextGrowsTheBlocksAroundIt) {
    auto* button = new QPushButton("Start copying");
    auto* summary = new QLabel("Ready.");
    summary->setWordWrap(true);
    auto* dest = new Box({200, 18});
    QWidget* column = container(vstack{2}, {summary, dest});
    QWidget* actionRow = container(hstack{16, true}, {fixed(168, 44, {button}), column});
    // The empty stack fills the label column, so the action row starts 184 from the left like the
    // fields of the form above. The nesting matters: each of these containers has to pass the
    // width down and the wrapped height back up.
    QWidget* footer = inset(20, 32, 20, 32, container(formRow{0}, {stack(), actionRow}));
    auto* middle = new Box({100, 100});
    std::unique_ptr<QWidget> page(container(pageLayout{}, {new Box({100, 64}), middle, footer}));
    showAt(page.get(), {980, 830});

    const int shortHeight = footer->height();
    // While the summary is short, the 44-high button box is taller than the text column and than
    // the form row's default line of 40, so it sets the height.
    EXPECT_EQ(shortHeight, 84) << "20 + the 44-high box + 20";
    EXPECT_EQ(button->size(), QSize(168, 44));

    summary->setText(QString("Copied 120 of 140 files, 3 already there. ").repeated(12));
    // The label announces a new size, and each container around it has to recompute in turn. The
    // test waits for the outermost effect and then checks the rest.
    EXPECT_TRUE(eventually([&] { return footer->height() > shortHeight + 40; }));
    // The page does not grow, so the footer takes its extra height from the middle and the two
    // still meet without a gap.
    EXPECT_EQ(middle->geometry().bottom() + 1, footer->y());
    EXPECT_EQ(button->size(), QSize(168, 44));
    const int rowHeight = actionRow->height();
    // The button's y is relative to its fixed box, so the box's own y is added, then half of 44.
    // The tolerance of 1 allows for an odd row height, whose centre lies between two pixels.
    EXPECT_NEAR(button->parentWidget()->y() + button->y() + 22, rowHeight / 2.0, 1.0)
        << "the button box is centred on the whole row";
    // What is left of 980 after the footer's two sides of 32, the label column of 184, the button
    // box of 168 and the gap of 16: 548.
    EXPECT_EQ(summary->width(), 980 - 64 - 184 - 168 - 16);
}

TEST(LayoutWidgets, SelectTagFollowsTheSelectedText) {
    auto* select = new QComboBox;
    select->addItems({"JPG", "Layered TIFF originals"});
    auto* tag = new Box({40, 16});
    std::unique_ptr<QWidget> cell(
        selectTag([select] { return select->currentText(); }, select, tag));
    showAt(cell.get(), {400, 40});

    // Worked out anew on each call, since the selected text changes during the test. It is
    // measured in the theme's font and adds the same 24 as the table above, where a text 50 wide
    // puts the tag at 74.
    auto expectedX = [&] {
        const QFontMetricsF metrics(themeFont(cell.get()));
        return static_cast<int>(std::lround(metrics.horizontalAdvance(select->currentText()))) + 24;
    };
    EXPECT_EQ(select->geometry(), QRect(0, 0, 400, 40));
    EXPECT_EQ(tag->geometry(), QRect(expectedX(), 12, 40, 16));

    select->setCurrentIndex(1);
    // The test asks for no layout itself; the tag has to follow the change of selection.
    EXPECT_TRUE(eventually([&] { return tag->x() == expectedX(); }));

    tag->hide();
    tag->setGeometry(1, 2, 3, 4);
    // The resize forces a new layout pass. Waiting for the select box to reach 300 proves that the
    // pass has run, so the tag's unchanged rectangle means it was skipped and not that nothing
    // happened yet.
    cell->resize(300, 40);
    EXPECT_TRUE(eventually([&] { return select->width() == 300; }));
    EXPECT_EQ(tag->geometry(), QRect(1, 2, 3, 4)) << "a hidden tag is left alone";
}

}  // namespace
}  // namespace pixhaul::ui
