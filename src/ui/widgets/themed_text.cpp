/*
 * Measures a line of text once and paints it from the stored pieces. A change of font or theme
 * enters at refresh, which reads the font and goes on to measure; a new text or tracking enters at
 * measure; a resize needs just layoutParts. A new colour only repaints. The stored sizes hold for
 * the font they were measured in, so font_ must not change without a measure after it.
 */
#include "ui/widgets/themed_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/widgets/drawn_text_access.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {

themedText::themedText(QWidget* parent) : QWidget(parent) {
    // Sizes may change with the theme; colours are read at paint time anyway.
    followTheme(this, [this] { refresh(); });
    followDrawnText(this, text_);
    refresh();
}

void themedText::SetText(const QString& text) {
    assertUiThread();
    if (text == text_) return;
    text_ = text;
    followDrawnText(this, text_);
    measure();
}

void themedText::SetColor(const QString& colorName) {
    assertUiThread();
    if (colorName == color_) return;
    color_ = colorName;
    update();  // the colour is only needed when painting
}

void themedText::setSizeName(const QString& sizeName) {
    if (sizeName == size_) return;
    size_ = sizeName;
    // The size name affects the font, so the theme has to be read again before measuring.
    refresh();
}

void themedText::setFontStyle(FontStyle style) {
    style_ = style;
    refresh();
}

void themedText::setTracking(float tracking) {
    if (tracking == tracking_) return;
    tracking_ = tracking;
    measure();
}

QSize themedText::minimumSizeHint() const {
    return {static_cast<int>(std::ceil(minSize_.width())),
            static_cast<int>(std::ceil(minSize_.height()))};
}

QSize themedText::sizeHint() const { return minimumSizeHint(); }

void themedText::paintEvent(QPaintEvent*) {
    if (parts_.empty()) return;
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(themeColor(this, color_));
    const qreal ascent = QFontMetricsF(font_).ascent();
    for (const Part& part : parts_) {
        // drawText takes the baseline for a point, while the rectangle holds the top edge, so the
        // ascent is added.
        painter.drawText(QPointF(part.rect.x(), part.rect.y() + ascent), part.text);
    }
}

void themedText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

QFont themedText::currentFont() const {
    QFont font = themeFont(this, style_);
    const float pixels = themeSize(this, size_);
    // A size of 0 or less keeps the size themeFont gave. Others are rounded to at least 1, as Qt
    // rejects a pixel size of 0: 12.6 becomes 13 and 0.3 becomes 1.
    if (pixels > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

void themedText::refresh() {
    font_ = currentFont();
    measure();
}

// Measures the pieces again, tells the parent layout when the minimum size moved, lays the
// pieces out and schedules one repaint.
void themedText::measure() {
    const QFontMetricsF metrics(font_);
    // With tracking 0 an empty text still yields one empty piece, which keeps the height of a
    // line; with tracking it yields none and the minimum becomes 0 x 0.
    const QStringList pieces = textPieces(text_, tracking_);
    pieceSizes_.clear();
    parts_.clear();
    for (const QString& piece : pieces) {
        pieceSizes_.emplace_back(metrics.horizontalAdvance(piece), metrics.height());
        parts_.push_back({piece, {}});
    }
    const QSizeF minSize = piecesMinSize(pieceSizes_, tracking_);
    const bool minChanged = minSize != minSize_;
    minSize_ = minSize;
    if (minChanged) updateGeometry();
    // Called directly because a new text often leaves the widget's size as it was, and then no
    // resize event comes to place the pieces.
    layoutParts();
    update();
}

void themedText::layoutParts() {
    const std::vector<QRectF> rects = layoutPieces(pieceSizes_, tracking_, align_, QSizeF(size()));
    // Indexing is sound because measure fills pieceSizes_ and parts_ in step, one entry for each
    // piece.
    for (size_t i = 0; i < parts_.size(); ++i) parts_[i].rect = rects[i];
}

themedText* newText(const QString& text, const QString& colorName, const QString& sizeName,
                    QWidget* parent) {
    auto* widget = new themedText(parent);
    widget->SetColor(colorName);
    widget->setSizeName(sizeName);
    widget->SetText(text);
    return widget;
}

}  // namespace pixhaul::ui
