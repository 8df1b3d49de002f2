#pragma once
// The final message of a run: one plain paragraph in one theme colour, on one line, cut
// with an ellipsis when it does not fit. Like a paragraph of rich text it keeps the
// theme's inner padding around the text, which the panel cancels with a negative inset so
// that the text lines up with the bar it replaces.
//
// Thread-safety: UI thread only.

#include <QString>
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
    // The text as it fits the widget's current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int padding() const;

    QString text_;
    QString color_ = QStringLiteral("foreground");
};

}  // namespace pixhaul::ui
