// The header: the filespace status pill at the left, the Refresh button at the right, and
// the hairline under them. The drive status code (setDrive) fills the pill afterwards.
#include <QPushButton>
#include <QWidget>

#include "ui/app.h"
#include "ui/widgets/ghost.h"
#include "ui/widgets/builders.h"
#include "ui/header/refresh_button.h"
#include "ui/hover/hover_tip.h"
#include "ui/layouts/layouts.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {

namespace {

constexpr float kEdgeMargin = 32;
constexpr float kBarHeight = 64;
constexpr float kPillHeight = 32;
constexpr float kDotSide = 8;

const QString kStatusTipText = QStringLiteral(
    "Shows whether the LucidLink artvault-working filespace is mounted on this computer.");

// Dot and words on a fully rounded field-coloured pill, as wide as they need.
QWidget* statusPill(themedRect* dot, themedText* words) {
    QWidget* content = container(hstack{8}, {fixed(kDotSide, kDotSide, {dot}), words});
    QWidget* back = newRect(QStringLiteral("pixhaul-field"), QString(), kPillHeight / 2);
    return fixed(0, kPillHeight, {stack({back, inset(0, 12, 0, 12, content)})});
}

}  // namespace

QWidget* app::buildHeader() {
    statusDot = newRect(QStringLiteral("error"), QString(), kDotSide / 2);
    statusText = newText(QString(), QStringLiteral("foreground"), QStringLiteral("text"));
    statusTip = newHoverTip(hover, QStringLiteral("LucidLink"), kStatusTipText,
                            statusPill(statusDot, statusText));
    refreshBtn = newRefreshButton();
    QObject::connect(refreshBtn, &QPushButton::clicked, refreshBtn, [this] { refresh(); });

    QWidget* refreshBox = fixed(0, kPillHeight, {ghost(refreshBtn)});
    QWidget* bar = container(edgesLayout{kEdgeMargin, kBarHeight}, {statusTip, refreshBox});
    return container(vstack{0}, {bar, line()});
}

}  // namespace pixhaul::ui
