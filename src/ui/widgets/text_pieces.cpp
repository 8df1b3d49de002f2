/*
 * Cuts a text into pieces and computes where they go on one line. The caller measures the strings
 * from textPieces and passes their sizes, in the same order and with the same tracking, to the
 * other two functions. layoutPieces takes its total width from piecesMinSize, so alignment and
 * minimum size rest on the same sum.
 */
#include "ui/widgets/text_pieces.h"

#include <QChar>
#include <algorithm>

namespace pixhaul::ui {

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

// Length in UTF-16 units of the code point starting at `i`, 0 when it is an unpaired
// surrogate.
qsizetype codePointLength(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (!c.isSurrogate()) return 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) return 2;
    return 0;
}

// The result is negative when the text is wider than the cell: text 120 in a cell of 100 starts at
// -10 centred and at -20 trailing.
qreal startX(TextAlign align, qreal cellWidth, qreal textWidth) {
    switch (align) {
        case TextAlign::Center:
            return (cellWidth - textWidth) * 0.5;
        case TextAlign::Trailing:
            return cellWidth - textWidth;
        case TextAlign::Leading:
            break;
    }
    return 0;
}

}  // namespace

QStringList textPieces(const QString& text, float tracking) {
    if (tracking == 0) return {text};
    QStringList pieces;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = codePointLength(text, i);
        if (length == 0) {
            pieces.append(QString(QChar(kReplacementCharacter)));
            ++i;
            continue;
        }
        pieces.append(text.mid(i, length));
        i += length;
    }
    return pieces;
}

QSizeF piecesMinSize(const std::vector<QSizeF>& pieces, float tracking) {
    // Besides giving the empty result, this keeps the unsigned size() - 1 below from wrapping
    // around.
    if (pieces.empty()) return {0, 0};
    qreal width = tracking * static_cast<qreal>(pieces.size() - 1);
    qreal height = 0;
    for (const QSizeF& piece : pieces) {
        width += piece.width();
        height = std::max(height, piece.height());
    }
    return {width, height};
}

std::vector<QRectF> layoutPieces(const std::vector<QSizeF>& pieces, float tracking, TextAlign align,
                                 const QSizeF& cell) {
    const qreal textWidth = piecesMinSize(pieces, tracking).width();
    qreal x = startX(align, cell.width(), textWidth);
    std::vector<QRectF> rects;
    rects.reserve(pieces.size());
    for (const QSizeF& piece : pieces) {
        rects.emplace_back(QPointF(x, (cell.height() - piece.height()) * 0.5), piece);
        // Widths 5, 6 and 7 with tracking 2 start at 0, 7 and 15 when leading and end at 22, the
        // width piecesMinSize gives.
        x += piece.width() + tracking;
    }
    return rects;
}

}  // namespace pixhaul::ui
