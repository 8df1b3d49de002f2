// themedText: one line of text drawn in a theme colour, at a theme size, with an optional
// letter spacing (tracking) and an alignment.
//
// The widget stores the colour and size *names*; the colour is resolved at paint time and
// the font at each refresh against the theme of the widget's subtree, so it follows the
// light/dark variant and any override placed around it. With tracking 0 the text is one
// piece; otherwise each character is drawn separately, `tracking` units apart. The line is
// never wrapped or cut: a text wider than the widget overflows according to the alignment.
//
// SetText and SetColor do nothing when the value is unchanged, so callers may set the same
// text on every progress report. Style, size name, tracking and alignment are meant to be
// set right after newText.
//
// Thread-safety: UI thread only (the setters assert it; see ui_thread.h).
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/theme/theme.h"
#include "ui/widgets/text_pieces.h"

namespace pixhaul::ui {

class themedText : public QWidget {
    Q_OBJECT
  public:
    // One drawn piece of the text and where it goes inside the widget.
    struct Part {
        QString text;
        QRectF rect;
    };

    explicit themedText(QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetColor(const QString& colorName);

    void setSizeName(const QString& sizeName);
    void setFontStyle(FontStyle style);
    void setTracking(float tracking);

    const QString& text() const { return text_; }
    const QString& color() const { return color_; }
    const QString& sizeName() const { return size_; }
    FontStyle style() const { return style_; }
    float tracking() const { return tracking_; }
    TextAlign align() const { return align_; }

    // The pieces as currently laid out at the widget's size.
    const std::vector<Part>& parts() const { return parts_; }
    // Unrounded minimum size: the pieces' widths plus tracking, the tallest piece.
    QSizeF minSizeF() const { return minSize_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Reads the font from the theme again, then measures.
    void refresh();
    // Measures the text in the font already read: a new text (the progress line changes
    // many times a second) needs no theme look-up.
    void measure();
    void layoutParts();
    QFont currentFont() const;

    QString text_;
    QString color_;
    QString size_ = QStringLiteral("text");
    FontStyle style_;
    float tracking_ = 0;
    TextAlign align_ = TextAlign::Leading;

    QFont font_;
    std::vector<QSizeF> pieceSizes_;
    std::vector<Part> parts_;
    QSizeF minSize_;
};

// A text with that string, colour name and size name; regular style, tracking 0, leading.
themedText* newText(const QString& text, const QString& colorName, const QString& sizeName,
                    QWidget* parent = nullptr);

}  // namespace pixhaul::ui
