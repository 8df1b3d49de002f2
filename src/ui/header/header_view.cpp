#include "ui/header/header_view.h"

#include <QPushButton>
#include <QWidget>
#include <utility>

#include "ui/header/drive_look.h"
#include "ui/header/refresh_button.h"
#include "ui/hover/hover_tip.h"
#include "ui/layouts/layouts.h"
#include "ui/widgets/builders.h"
#include "ui/widgets/ghost.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

namespace {

constexpr float kEdgeMargin = 32;
constexpr float kBarHeight = 64;
constexpr float kPillHeight = 32;
constexpr float kDotSide = 8;

// Dot and words on a fully rounded field-coloured pill, as wide as they need.
QWidget* statusPill(themedRect* dot, themedText* words) {
    QWidget* content = container(hstack{8}, {fixed(kDotSide, kDotSide, {dot}), words});
    // Half of the height of 32 gives a radius of 16, which makes both ends full half circles.
    QWidget* back = newRect(QStringLiteral("pixhaul-field"), QString(), kPillHeight / 2);
    return fixed(0, kPillHeight, {stack({back, inset(0, 12, 0, 12, content)})});
}

}  // namespace

QWidget* HeaderView::buildHeader(hoverLayer* hover, std::function<void()> onRefresh) {
    statusDot = newRect(QStringLiteral("error"), QString(), kDotSide / 2);
    statusText = newText(QString(), QStringLiteral("foreground"), QStringLiteral("text"));
    statusText->setAccessibleDescription(QStringLiteral("LucidLink status"));
    statusTip = newHoverTip(hover, QStringLiteral("LucidLink"), kStatusTipIntro,
                            statusPill(statusDot, statusText));
    // Screen readers hear the pill as what it says: "Connected to LucidLink".
    statusTip->setSpokenAsLabel(true);
    refreshBtn = newRefreshButton();
    QObject::connect(refreshBtn, &QPushButton::clicked, refreshBtn,
                     [onRefresh = std::move(onRefresh)] { onRefresh(); });

    QWidget* refreshBox = fixed(0, kPillHeight, {ghost(refreshBtn)});
    QWidget* bar = container(edgesLayout{kEdgeMargin, kBarHeight}, {statusTip, refreshBox});
    return container(vstack{0}, {bar, line()});
}

void HeaderView::showDrive(driveState state, const std::string& root) {
    assertUiThread();
    const DriveLook look = lookOf(state);
    statusDot->setFill(look.dot);
    statusDot->update();  // the dot repaints on every state change, even when its colour stays
    statusText->SetText(look.text);  // repaints only on a change
    statusTip->setSpokenName(look.text);
    statusTip->setText(statusTipText(root));
}

void HeaderView::setRefreshEnabled(bool on) { refreshBtn->setEnabled(on); }

}  // namespace pixhaul::ui
