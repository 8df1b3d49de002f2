#pragma once
// The final message of a run: one plain paragraph in one theme colour, wrapped at word
// boundaries onto as many lines as it needs (a word wider than the line is broken), never
// cut. Like a paragraph of rich text it keeps the theme's inner padding around the text,
// which the panel cancels with a negative inset so that the text lines up with the bar it
// replaces; its height follows its width.
//
// Thread-safety: UI thread only.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace pixhaul::ui {

class RunStatusText final : public QWidget {
    Q_OBJECT
  public:
    explicit RunStatusText(QWidget* parent = nullptr);

    // Replaces the paragraph; repaints only when something changed.
    void setMessage(const QString& text, const QString& colorName);
    const QString& text() const { return text_; }
    const QString& color() const { return color_; }
    // The text as the widget shows it at its current size: the lines that fit its height,
    // joined as they were broken. The whole text when nothing is cut.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int padding() const;
    // The text's lines at a text width, each with where it starts in the text.
    struct Line {
        int start = 0;
        int length = 0;
    };
    std::vector<Line> linesAt(qreal width) const;
    qreal lineHeight() const;
    // How many of the lines fit the widget's current height (at least one).
    std::size_t linesShown(std::size_t lines) const;

    QString text_;
    QString color_ = QStringLiteral("foreground");
};

}  // namespace pixhaul::ui
