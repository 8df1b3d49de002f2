/*
 * Paints a status message as a wrapped paragraph, cut to the whole lines that fit the widget's
 * height. linesAt() does the wrapping for measuring, painting and shownText() alike, so these
 * agree on where lines break. Font, padding and colour are looked up in the theme at each use, and
 * no layout is cached.
 */
#include "ui/widgets/run_status_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/theme/theme.h"
#include "ui/widgets/drawn_text_access.h"

namespace pixhaul::ui {

RunStatusText::RunStatusText(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Marks the widget as drawn text before any message arrives, so the first differing message
    // counts as a change and is announced.
    followDrawnText(this, text_);
}

void RunStatusText::setMessage(const QString& text, const QString& colorName) {
    if (text == text_ && colorName == color_) return;
    const bool newText = text != text_;
    text_ = text;
    color_ = colorName;
    followDrawnText(this, text_);
    // The height depends on the text and not on its colour, so a change of colour alone needs just
    // the repaint.
    if (newText) updateGeometry();
    update();
}

int RunStatusText::padding() const {
    return static_cast<int>(std::lround(themeSize(this, QStringLiteral("innerPadding"))));
}

qreal RunStatusText::lineHeight() const { return QFontMetricsF(themeFont(this)).height(); }

std::vector<RunStatusText::Line> RunStatusText::linesAt(qreal width) const {
    QTextLayout layout(text_, themeFont(this));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A widget narrower than its two paddings would give a negative width; 1 is the least
        // used.
        line.setLineWidth(std::max<qreal>(1, width));
        lines.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

// With a line height of 14.8 and 44 units of room, 44 / 14.8 is 2.97 and would lose the third
// line; 44.5 / 14.8 is 3.007 and keeps it.
std::size_t RunStatusText::linesShown(std::size_t lines) const {
    const qreal room = height() - 2 * padding();
    // A little slack for the rounding of a line height that is not a whole number.
    const auto fit = static_cast<std::size_t>(std::floor((room + 0.5) / lineHeight()));
    // At least one line is shown even when none fits whole. The inner max keeps the upper bound
    // from falling below 1, which std::clamp requires.
    return std::clamp<std::size_t>(fit, 1, std::max<std::size_t>(lines, 1));
}

QString RunStatusText::shownText() const {
    const std::vector<Line> lines = linesAt(width() - 2 * padding());
    if (lines.empty()) return {};
    const Line& last = lines[linesShown(lines.size()) - 1];
    return text_.left(last.start + last.length);
}

// Rounds up once for the whole paragraph: three lines of 14.8 make 44.4, so 45, plus twice a
// padding of 8 gives 61. linesShown() then finds room for all three.
int RunStatusText::heightForWidth(int width) const {
    const std::size_t lines = std::max<std::size_t>(1, linesAt(width - 2 * padding()).size());
    return static_cast<int>(std::ceil(static_cast<qreal>(lines) * lineHeight())) + 2 * padding();
}

QSize RunStatusText::minimumSizeHint() const {
    // Narrow on purpose: the paragraph wraps into whatever width its row leaves it.
    const int pad = padding();
    return {2 * pad, static_cast<int>(std::ceil(lineHeight())) + 2 * pad};
}

// Asks for one line only; the height of a longer message comes from heightForWidth().
QSize RunStatusText::sizeHint() const { return minimumSizeHint(); }

void RunStatusText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(themeFont(this));
    painter.setPen(themeColor(this, color_));
    const int pad = padding();
    const std::vector<Line> lines = linesAt(width() - 2 * pad);
    const std::size_t shown = lines.empty() ? 0 : linesShown(lines.size());
    const qreal step = lineHeight();
    // One line sits centred in the row, as the bar it replaces; more start at the top.
    const QRectF area = QRectF(rect()).adjusted(pad, pad, -pad, -pad);
    // At height 60, padding 8 and step 20, the centre is 30 and a single line starts at 20. A
    // longer message cut to one line is centred too.
    qreal y = shown == 1 ? area.center().y() - step / 2 : area.top();
    for (std::size_t i = 0; i < shown; ++i, y += step) {
        // A wrapped line's range includes the space it broke at, which is trimmed before drawing.
        const QString line = text_.mid(lines[i].start, lines[i].length).trimmed();
        painter.drawText(QRectF(area.left(), y, area.width(), step),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    }
}

}  // namespace pixhaul::ui
