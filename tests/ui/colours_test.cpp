// The colours a user sees: the real window, grabbed as pixels in the light and the dark
// variant, against the theme tables. Each element is found from the widgets' geometry, so
// the test follows the layout rather than fixed screen positions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <memory>
#include <optional>

#include "support/eventually.h"
#include "support/fixture_tree.h"
#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/hover/hover_tip.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

using namespace std::chrono_literals;

// The themedRect under `part` painted in `fill`, or nullptr.
themedRect* rectFilled(const QWidget* part, const QString& fill) {
    for (themedRect* r : part->findChildren<themedRect*>()) {
        if (r->fill() == fill && r->isVisible()) return r;
    }
    return nullptr;
}

class ColoursTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installAppTheme(*qApp);
        window_ = std::make_unique<testing::TestWindow>(
            testing::servicesWith(testing::everythingProbes(tree_.path())));
        win_ = window_->win;
        ASSERT_TRUE(window_->show());
        a_ = window_->a;
        ASSERT_NE(a_, nullptr);
        ASSERT_TRUE(eventually([&] { return a_->check.driveState() == driveConnected; },
                               testing::kCheckEnds));
    }

    void TearDown() override {
        setVariantOverride(std::nullopt);
        a_.reset();
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QImage grab(Variant variant) {
        setVariantOverride(variant);
        refreshTheme();
        QCoreApplication::processEvents();
        return win_->grab().toImage();
    }

    // The window's pixel at a point given in `part`'s coordinates.
    QColor pixelOf(const QImage& shot, const QWidget* part, QPoint at) {
        const QPoint p = part->mapTo(win_, at);
        EXPECT_TRUE(shot.rect().contains(p)) << p.x() << "," << p.y();
        return shot.pixelColor(p);
    }

    QWidget* part(const char* name) { return window_->part(name); }

    testing::TempTree tree_;
    std::unique_ptr<testing::TestWindow> window_;
    QMainWindow* win_ = nullptr;
    std::shared_ptr<app> a_;
};

// The expected colours, written out as the tables give them in each variant.
struct Expected {
    const char* element;
    QRgb light;
    QRgb dark;
};

TEST_F(ColoursTest, WindowShowsTheTableColoursInBothVariants) {
    QWidget* header = part("header");
    auto* scroll = win_->findChild<QScrollArea*>(QStringLiteral("formScroll"));
    QWidget* activity = part("activity");
    ASSERT_TRUE(header && scroll && activity && a_->header.statusTip);
    themedRect* hairline = rectFilled(header, QStringLiteral("pixhaul-line"));
    themedRect* bar = rectFilled(activity, QStringLiteral("pixhaul-bar"));
    themedRect* pill = rectFilled(a_->header.statusTip, QStringLiteral("pixhaul-field"));
    ASSERT_TRUE(hairline && bar && pill);
    ASSERT_EQ(hairline->height(), 1);

    const Expected expected[] = {
        {"hairline under the header", 0xDDE1E8, 0x2D333D},
        {"activity panel", 0xF6F7F9, 0x1C2027},
        {"page behind the form", 0xFFFFFF, 0x171A20},
        {"header", 0xFFFFFF, 0x171A20},
        {"status pill", 0xF1F3F6, 0x232831},
    };
    // One interior point per element, clear of text, icons and rounded corners.
    auto sample = [&](const QImage& shot, int i) -> QColor {
        switch (i) {
            case 0:
                return pixelOf(shot, hairline, {hairline->width() / 2, 0});
            case 1:
                return pixelOf(shot, bar, {8, bar->height() / 2});
            case 2:
                return pixelOf(shot, scroll, {8, scroll->height() / 2});
            case 3:
                return pixelOf(shot, header, {8, 8});
            default:
                return pixelOf(shot, pill, {pill->width() / 2, 3});
        }
    };

    for (const Variant variant : {Variant::Light, Variant::Dark}) {
        const QImage shot = grab(variant);
        ASSERT_EQ(shot.size(), QSize(980, 830));
        for (int i = 0; i < int(std::size(expected)); ++i) {
            const Expected& e = expected[i];
            SCOPED_TRACE(std::string(e.element) +
                         (variant == Variant::Dark ? " (dark)" : " (light)"));
            const QColor want(variant == Variant::Dark ? e.dark : e.light);
            EXPECT_EQ(sample(shot, i).name(), want.name());
        }
    }
}

// Changing the variant while the window is open repaints it: back to light after dark gives
// the light pixels again, nothing left over from the dark paint.
TEST_F(ColoursTest, VariantChangesLive) {
    QWidget* activity = part("activity");
    themedRect* bar = rectFilled(activity, QStringLiteral("pixhaul-bar"));
    ASSERT_NE(bar, nullptr);
    const QPoint inside(8, bar->height() / 2);
    EXPECT_EQ(pixelOf(grab(Variant::Dark), bar, inside).name(), QColor(0x1C2027).name());
    EXPECT_EQ(pixelOf(grab(Variant::Light), bar, inside).name(), QColor(0xF6F7F9).name());
}

}  // namespace
}  // namespace pixhaul::ui
