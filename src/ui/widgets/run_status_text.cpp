#include "ui/widgets/run_status_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

runStatusText::runStatusText(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("runStatus"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void runStatusText::setMessage(const QString& text, const QString& colorName) {
    if (text == text_ && colorName == color_) return;
    text_ = text;
    color_ = colorName;
    update();
}

int runStatusText::padding() const {
    return static_cast<int>(std::lround(themeSize(this, QStringLiteral("innerPadding"))));
}

QString runStatusText::shownText() const {
    const QFontMetricsF metrics(themeFont(this));
    return metrics.elidedText(text_, Qt::ElideRight, std::max(0, width() - 2 * padding()));
}

QSize runStatusText::minimumSizeHint() const {
    const QFontMetricsF metrics(themeFont(this));
    const int pad = padding();
    return {2 * pad, static_cast<int>(std::ceil(metrics.height())) + 2 * pad};
}

QSize runStatusText::sizeHint() const { return minimumSizeHint(); }

void runStatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(themeFont(this));
    painter.setPen(themeColor(this, color_));
    const int pad = padding();
    painter.drawText(rect().adjusted(pad, pad, -pad, -pad),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

}  // namespace pixhaul::ui
