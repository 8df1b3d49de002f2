// themedRect: a rectangle filled and/or outlined in theme colours, with rounded corners and
// a fixed minimum size for layouts.
//
// Fill and stroke are colour *names*, resolved at paint time against the theme of the
// widget's subtree; an empty name draws nothing for that part. The outline is 1 unit wide
// and lies inside the rectangle.
//
// setFill and setStroke repaint only when the name changes.
//
// Thread-safety: UI thread only (the setters assert it; see ui_thread.h).
#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace pixhaul::ui {

class themedRect : public QWidget {
    Q_OBJECT
  public:
    explicit themedRect(QWidget* parent = nullptr);

    void setFill(const QString& colorName);
    void setStroke(const QString& colorName);
    void setRadius(float radius);
    void setMinSize(const QSizeF& minSize);

    const QString& fill() const { return fill_; }
    const QString& stroke() const { return stroke_; }
    float radius() const { return radius_; }
    QSizeF minSize() const { return minSize_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString fill_;
    QString stroke_;
    float radius_ = 0;
    QSizeF minSize_{0, 0};
};

// A rectangle with those colour names and corner radius, and a minimum size of 0 x 0.
themedRect* newRect(const QString& fillName, const QString& strokeName, float radius,
                    QWidget* parent = nullptr);

}  // namespace pixhaul::ui
