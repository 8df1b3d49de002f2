// The arithmetic of a themed text line: how the text is cut into pieces and where each
// piece goes. With a tracking of 0 the text is drawn as one piece; otherwise every code
// point is a piece of its own, drawn `tracking` units after the previous one. Pure
// functions, so the placement is tested without fonts or widgets.
// Thread-safety: pure, callable from any thread.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace pixhaul::ui {

// Horizontal alignment of a text line in its widget; values match the toolkit's numbers.
enum class TextAlign { Leading = 0, Center = 1, Trailing = 2 };

// The pieces of `text`: the whole text when tracking is exactly 0 (even when empty),
// otherwise one piece per code point (a surrogate pair stays together; an unpaired
// surrogate becomes U+FFFD), so an empty text has no pieces.
QStringList textPieces(const QString& text, float tracking);

// Smallest size holding pieces of the given minimum sizes: the widths plus tracking
// between neighbours, the tallest height; 0 x 0 without pieces.
QSizeF piecesMinSize(const std::vector<QSizeF>& pieces, float tracking);

// Rectangles of the pieces in a widget of size `cell`: one line, centred vertically,
// starting at 0 (leading), centred, or ending at the right edge (trailing). Nothing is
// wrapped or cut, so a text wider than the cell overflows; an unknown alignment value is
// treated as leading.
std::vector<QRectF> layoutPieces(const std::vector<QSizeF>& pieces, float tracking, TextAlign align,
                                 const QSizeF& cell);

}  // namespace pixhaul::ui
