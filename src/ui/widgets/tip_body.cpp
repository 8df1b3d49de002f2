#include "ui/widgets/tip_body.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

#include "ui/theme/theme.h"

namespace pixhaul::ui {

namespace {

constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Width assumed when a layout asks for a preferred size before any width is known.
constexpr int preferredWidth = 272;

}  // namespace

tipBody::tipBody(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this,
            [this] { refreshFont(); });
    refreshFont();
}

void tipBody::setSegment(const QString& text, const QString& colorName) {
    if (text == text_ && colorName == color_) return;
    const bool textChanged = text != text_;
    text_ = text;
    color_ = colorName;
    if (textChanged) updateGeometry();
    update();
}

bool tipBody::hasHeightForWidth() const { return true; }

int tipBody::heightForWidth(int width) const {
    const QFontMetricsF metrics(font_);
    if (text_.isEmpty()) return static_cast<int>(std::ceil(metrics.height()));
    const QRectF bounds(0, 0, std::max(width, 1), std::numeric_limits<int>::max() / 2);
    return static_cast<int>(std::ceil(metrics.boundingRect(bounds, wrapFlags, text_).height()));
}

QSize tipBody::minimumSizeHint() const {
    return {0, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))};
}

QSize tipBody::sizeHint() const { return {preferredWidth, heightForWidth(preferredWidth)}; }

bool tipBody::event(QEvent* event) {
    // A new parent can bring another theme override into force.
    if (event->type() == QEvent::ParentChange) refreshFont();
    return QWidget::event(event);
}

void tipBody::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(themeColor(this, color_));
    painter.drawText(QRectF(rect()), wrapFlags, text_);
}

void tipBody::refreshFont() {
    font_ = themeFont(this);
    updateGeometry();
    update();
}

}  // namespace pixhaul::ui
