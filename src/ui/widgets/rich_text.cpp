/*
 * Draws a paragraph of coloured segments through one QTextLayout over their joined text. Height
 * queries, line counts and painting build their own layout and pass it to layoutLines with the
 * width less the padding on both sides, so they agree on where lines break. Font, padding and line
 * spacing are kept from the last refresh, while colours are looked up during painting. A change to
 * the text or to those theme values has to drop the cached height before it asks the parent layout
 * to measure again.
 */
#include "ui/widgets/rich_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "ui/theme/theme.h"
#include "ui/widgets/drawn_text_access.h"
#include "ui/widgets/ui_thread.h"

namespace pixhaul::ui {
namespace {

// Offsets count UTF-16 units in the text that plainText joins, so both must walk the segments in
// the same order. Texts "ab" and "cde" give a range at 0 of length 2 and one at 2 of length 3.
QList<QTextLayout::FormatRange> colourRanges(const std::vector<RichSegment>& segments,
                                             const QWidget* widget) {
    QList<QTextLayout::FormatRange> ranges;
    int start = 0;
    for (const RichSegment& segment : segments) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = static_cast<int>(segment.text.size());
        range.format.setForeground(themeColor(widget, segment.color));
        ranges.append(range);
        start += range.length;
    }
    return ranges;
}

}  // namespace

RichText::RichText(QWidget* parent) : QWidget(parent) {
    followTheme(this, [this] { refresh(); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followDrawnText(this, QString());  // a label to screen readers, named by its sentence
    refresh();
}

void RichText::setSegments(std::vector<RichSegment> segments) {
    assertUiThread();
    if (segments == segments_) return;
    segments_ = std::move(segments);
    // The cached height is keyed by width alone, so without this a new text at the same width
    // would get the old height.
    cachedWidth_ = -1;
    followDrawnText(this, plainText());
    updateGeometry();
    update();
}

QString RichText::plainText() const {
    QString text;
    for (const RichSegment& segment : segments_) text += segment.text;
    return text;
}

// Gaps go between lines and not after the last: three lines of height 16 with spacing 4 end at 3 *
// 16 + 2 * 4 = 56.
float RichText::layoutLines(QTextLayout& layout, float width) const {
    const QFontMetricsF metrics(font_);
    const float spacing = lineSpacing_;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font_);
    float y = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The padding can use up the whole width, and the floor of 1 keeps the line width
        // positive.
        line.setLineWidth(std::max(1.0f, width));
        if (lines > 0) y += spacing;
        line.setPosition(QPointF(0, y));
        y += static_cast<float>(metrics.height());
        ++lines;
    }
    layout.endLayout();
    // An empty paragraph still keeps one line, so the block does not jump when text arrives.
    return lines > 0 ? y : static_cast<float>(metrics.height());
}

int RichText::heightForWidth(int width) const {
    if (width == cachedWidth_) return cachedHeight_;
    const float pad = padding();
    QTextLayout layout(plainText());
    const float h = layoutLines(layout, static_cast<float>(width) - 2 * pad);
    cachedWidth_ = width;
    // Rounded up so the last line keeps its full height: 56.4 with padding 4 on both sides is
    // 64.4, stored as 65.
    cachedHeight_ = static_cast<int>(std::ceil(h + 2 * pad));
    return cachedHeight_;
}

int RichText::lineCount() const {
    QTextLayout layout(plainText());
    layoutLines(layout, static_cast<float>(width()) - 2 * padding());
    return layout.lineCount();
}

QSize RichText::minimumSizeHint() const {
    // Narrow on purpose: the paragraph wraps into whatever width its row leaves it.
    const float pad = padding();
    const float line = static_cast<float>(QFontMetricsF(font_).height());
    return {static_cast<int>(std::ceil(2 * pad)), static_cast<int>(std::ceil(line + 2 * pad))};
}

QSize RichText::sizeHint() const { return minimumSizeHint(); }

void RichText::paintEvent(QPaintEvent*) {
    if (segments_.empty()) return;
    const float pad = padding();
    QTextLayout layout(plainText());
    // The formats set nothing but a foreground, so lines break where heightForWidth measured them
    // without colours.
    layout.setFormats(colourRanges(segments_, this));
    layoutLines(layout, static_cast<float>(width()) - 2 * pad);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layout.draw(&painter, QPointF(pad, pad));
}

void RichText::refresh() {
    font_ = themeFont(this);
    padding_ = themeSize(this, QStringLiteral("innerPadding"));
    lineSpacing_ = themeSize(this, QStringLiteral("lineSpacing"));
    cachedWidth_ = -1;
    updateGeometry();
    update();
}

}  // namespace pixhaul::ui
