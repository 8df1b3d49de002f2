// TipBody: the hover card's explanation, one run of plain text in a theme colour, wrapped
// at word boundaries to the widget's width and never scrolled.
//
// The text is drawn as given (no markup is interpreted); the colour is a theme colour name
// resolved at paint time against the theme of the widget's subtree. The widget has no
// padding of its own, so it lines up with the card's title without any correction.
// Thread-safety: UI thread only.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

namespace pixhaul::ui {

class TipBody : public QWidget {
    Q_OBJECT
  public:
    explicit TipBody(QWidget* parent = nullptr);

    // Replaces the content with `text` in the colour named `colorName`.
    void setSegment(const QString& text, const QString& colorName);

    const QString& text() const { return text_; }
    const QString& colorName() const { return color_; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refreshFont();

    QString text_;
    QString color_;
    QFont font_;
};

}  // namespace pixhaul::ui
