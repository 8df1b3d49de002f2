/*
 * Draws one line of text in a theme colour, shortened with an ellipsis to the width left inside
 * the padding. Font, padding and colour are asked from the theme at each use, so no measured value
 * is kept that could go stale. The stored text stays whole and is passed whole to followDrawnText;
 * the cut happens in shownText.
 */
#include "ui/widgets/run_status_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/theme/theme.h"
#include "ui/widgets/drawn_text_access.h"

namespace pixhaul::ui {

RunStatusText::RunStatusText(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    followDrawnText(this, text_);
}

void RunStatusText::setMessage(const QString& text, const QString& colorName) {
    if (text == text_ && colorName == color_) return;
    text_ = text;
    color_ = colorName;
    followDrawnText(this, text_);
    update();
}

int RunStatusText::padding() const {
    return static_cast<int>(std::lround(themeSize(this, QStringLiteral("innerPadding"))));
}

QString RunStatusText::shownText() const {
    const QFontMetricsF metrics(themeFont(this));
    // A widget narrower than its padding gives a negative width, raised to 0 here: 10 - 2 * 8 is
    // -6.
    return metrics.elidedText(text_, Qt::ElideRight, std::max(0, width() - 2 * padding()));
}

QSize RunStatusText::minimumSizeHint() const {
    const QFontMetricsF metrics(themeFont(this));
    const int pad = padding();
    return {2 * pad, static_cast<int>(std::ceil(metrics.height())) + 2 * pad};
}

QSize RunStatusText::sizeHint() const { return minimumSizeHint(); }

void RunStatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(themeFont(this));
    painter.setPen(themeColor(this, color_));
    const int pad = padding();
    painter.drawText(rect().adjusted(pad, pad, -pad, -pad),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

}  // namespace pixhaul::ui
