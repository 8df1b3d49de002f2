/*
 * Turns a vertical drag into the card's minimum height. A left press records the pointer and the
 * card's height, each move works from those two values, and a release ends the drag; other presses
 * and moves go to QWidget.
 */
#include "ui/activity/log_grip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

LogGrip::LogGrip(QWidget* card, int least, QWidget* parent)
    : QWidget(parent), card_(card), least_(least) {
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("logGrip"));
}

void LogGrip::resizeEvent(QResizeEvent* event) {
    // Below its band the pointer reaches the list under it.
    setMask(QRegion(0, 0, width(), kBand));
    QWidget::resizeEvent(event);
}

void LogGrip::paintEvent(QPaintEvent*) {
    constexpr qreal kMarkWidth = 32;
    constexpr qreal kMarkHeight = 3;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColor(this, QStringLiteral("pixhaul-line")));
    painter.drawRoundedRect(QRectF((width() - kMarkWidth) / 2, 3, kMarkWidth, kMarkHeight), 1.5,
                            1.5);
}

void LogGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global, because the grip's own coordinates shift as the card's top edge moves.
    pressY_ = qRound(event->globalPosition().y());
    startHeight_ = card_->height();
    event->accept();
}

void LogGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    // The max keeps the clamp's bounds in order when half the window is less than least_.
    const int most = std::max(least_, window()->height() / 2);
    // From height 96, pressed at y 500 and dragged to 420, this gives 96 + 500 - 420 = 176.
    const int wanted = startHeight_ + pressY_ - qRound(event->globalPosition().y());
    card_->setMinimumHeight(std::clamp(wanted, least_, most));
    event->accept();
}

void LogGrip::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace pixhaul::ui
