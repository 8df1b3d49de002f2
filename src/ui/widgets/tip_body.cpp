/*
 * Measures and draws one wrapped text with the same font and flags, so the height given to the
 * layout agrees with what is painted. The font is stored by refreshFont, which the followTheme
 * callback runs again. The colour is looked up at each paint instead.
 */
#include "ui/widgets/tip_body.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

namespace {

constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Width assumed when a layout asks for a preferred size before any width is known.
constexpr int kPreferredWidth = 272;

}  // namespace

TipBody::TipBody(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTheme(this, [this] { refreshFont(); });
    refreshFont();
}

void TipBody::setSegment(const QString& text, const QString& colorName) {
    if (text == text_ && colorName == color_) return;
    const bool textChanged = text != text_;
    text_ = text;
    color_ = colorName;
    // Colour does not affect the size, so a mere recolouring repaints without a new layout.
    if (textChanged) updateGeometry();
    update();
}

bool TipBody::hasHeightForWidth() const { return true; }

int TipBody::heightForWidth(int width) const {
    const QFontMetricsF metrics(font_);
    // Empty text still reserves one line, the same height as minimumSizeHint.
    if (text_.isEmpty()) return static_cast<int>(std::ceil(metrics.height()));
    // The height is practically unlimited, so only the width, at least 1, constrains the text.
    const QRectF bounds(0, 0, std::max(width, 1), std::numeric_limits<int>::max() / 2);
    return static_cast<int>(std::ceil(metrics.boundingRect(bounds, kWrapFlags, text_).height()));
}

QSize TipBody::minimumSizeHint() const {
    return {0, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))};
}

QSize TipBody::sizeHint() const { return {kPreferredWidth, heightForWidth(kPreferredWidth)}; }

void TipBody::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(themeColor(this, color_));
    painter.drawText(QRectF(rect()), kWrapFlags, text_);
}

void TipBody::refreshFont() {
    font_ = themeFont(this);
    updateGeometry();
    update();
}

}  // namespace pixhaul::ui
