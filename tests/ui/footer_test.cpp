// The footer: where the start button, the summary and the destination line sit in the
// window, how the footer grows with a long sentence, the button's look, and the words of
// the destination line.
#include <gtest/gtest.h>

#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "support/test_window.h"
#include "ui/app/app.h"
#include "ui/footer/dest_line.h"
#include "ui/theme/theme.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/tinted_icon.h"

namespace pixhaul::ui {
namespace {

TEST(DestLine, NamesTheDesktopOnlyForAFolderCalledExactlyDesktop) {
    struct Case {
        std::string dest;
        QString lead;
        QString folder;
    };
    const QString desktop = "Saves to your Desktop in a folder";
    const QString home = "Saves to your home folder in a folder";
    const Case cases[] = {
        {"/home/ann/Desktop/pix-hauled", desktop, "pix-hauled"},
        {"/home/ann/Desktop/pix-hauled/", desktop, "pix-hauled"},
        {"/home/ann/pix-hauled", home, "pix-hauled"},
        {"/home/ann/desktop/pix-hauled", home, "pix-hauled"},
        {"/home/ann/Desktop/more/pix-hauled", home, "pix-hauled"},
        {"/home/Desktop", home, "Desktop"},
        {"", "No home folder to save into", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        const DestLine line = destLineOf(c.dest);
        EXPECT_EQ(line.lead, c.lead);
        EXPECT_EQ(line.folder, c.folder);
    }
}

TEST(DestLine, WithoutAFolderShowsNeitherIconNorName) {
    std::unique_ptr<QWidget> line(newDestLine(""));
    EXPECT_FALSE(line->findChild<TintedIconView*>()->isVisibleTo(line.get()));
    EXPECT_FALSE(line->findChild<themedText*>("destFolder")->isVisibleTo(line.get()));
}

// The real screen in a 980 x 830 window, without filespace checks.
class FooterInWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { installAppTheme(*qApp); }

    void SetUp() override {
        a_ = screen_.a;
        ASSERT_TRUE(screen_.show());
        footer_ = screen_.part("footer");
        ASSERT_NE(footer_, nullptr);
    }

    QRect inWindow(const QWidget* w) const {
        return QRect(w->mapTo(screen_.win, QPoint(0, 0)), w->size());
    }
    void settle() {
        QCoreApplication::sendPostedEvents();
        screen_.root->layout()->activate();
        QCoreApplication::processEvents();
    }

    testing::TestWindow screen_{testing::TestWindow::ChecksOff{}};
    std::shared_ptr<app> a_;
    QWidget* footer_ = nullptr;
};

TEST_F(FooterInWindow, ButtonSitsInLineWithTheFormFields) {
    const QRect button = inWindow(a_->footer.runBtn);
    const QRect footer = inWindow(footer_);
    EXPECT_EQ(button.left(), 216);
    EXPECT_EQ(button.size(), QSize(168, 44));
    EXPECT_EQ(button.top(), footer.top() + 1 + 20);  // under the hairline and the inset
    EXPECT_GE(footer.height(), 85);
    // The sentence's text starts 16 after the button, level with the line below it.
    const float pad = themeSize(nullptr, "innerPadding");
    const QRect summary = inWindow(a_->footer.summary);
    EXPECT_EQ(summary.left() + pad, 216 + 168 + 16);
    EXPECT_EQ(inWindow(a_->footer.summaryDest).left(), 216 + 168 + 16);
    EXPECT_EQ(summary.right() - pad, footer.right() - 32);
}

TEST_F(FooterInWindow, LongSentenceWrapsAndTheFooterGrows) {
    const int oneLine = footer_->height();
    QStringList parts;
    for (int i = 0; i < 40; ++i) parts << QStringLiteral("a rather long sentence ");
    a_->check.setSummary(parts);
    settle();
    EXPECT_GT(a_->footer.summary->lineCount(), 2);
    EXPECT_GT(footer_->height(), oneLine);
    // The button keeps its size and stays centred on the taller row.
    const QRect button = inWindow(a_->footer.runBtn);
    const QRect footer = inWindow(footer_);
    EXPECT_EQ(button.size(), QSize(168, 44));
    const int rowTop = footer.top() + 1 + 20;
    const int rowBottom = footer.bottom() + 1 - 20;
    EXPECT_NEAR(button.center().y() + 0.5, (rowTop + rowBottom) / 2.0, 1.0);
    // The text stays inside the window.
    EXPECT_LE(inWindow(a_->footer.summary).right(), screen_.win->width());
}

TEST_F(FooterInWindow, StartButtonLooksImportantAndTakesSoftDangerColours) {
    EXPECT_EQ(a_->footer.runBtn->text(), "Start copying");
    EXPECT_EQ(a_->footer.runBtn->property(kImportanceProperty).toString(), "high");
    EXPECT_EQ(themeColor(a_->footer.runBtn, "error"), themeColor(nullptr, "pixhaul-danger-soft"));
    EXPECT_EQ(themeColor(a_->footer.runBtn, "foregroundOnError"),
              themeColor(nullptr, "pixhaul-danger"));
    // The override stays with the button: the summary keeps the plain colours.
    EXPECT_EQ(themeColor(a_->footer.summary, "error"), themeColor(nullptr, "error"));
}

TEST_F(FooterInWindow, DestinationLineNamesTheDestination) {
    const DestLine words = destLineOf(a_->services.destBase);
    auto* lead = a_->footer.summaryDest->findChild<themedText*>("destLead");
    auto* folder = a_->footer.summaryDest->findChild<themedText*>("destFolder");
    ASSERT_TRUE(lead && folder);
    EXPECT_EQ(lead->text(), words.lead);
    EXPECT_EQ(folder->text(), words.folder);
    EXPECT_EQ(lead->color(), "pixhaul-muted");
    auto* icon = a_->footer.summaryDest->findChild<TintedIconView*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconName(), "folder");
    EXPECT_EQ(icon->colorName(), "pixhaul-faint");
    // Left to right: words, icon, folder name, 5 apart.
    EXPECT_EQ(inWindow(icon).left(), inWindow(lead).right() + 1 + 5);
    EXPECT_EQ(inWindow(folder).left(), inWindow(icon).right() + 1 + 5);
    EXPECT_EQ(inWindow(icon).width(), 15);
}

}  // namespace
}  // namespace pixhaul::ui
