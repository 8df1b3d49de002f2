// thinBar: a flat progress bar 8 units high, drawn as a "pixhaul-field" track with a
// "primary" fill above it, both with corner radius 4, centred vertically in the widget.
//
// Thread-safety: UI thread only (SetValue asserts it; see ui_thread.h).
#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

namespace pixhaul::ui {

class themedRect;

// Height of the bar's track and fill.
inline constexpr qreal kThinBarHeight = 8;

// Where the track and the fill go in a bar of size `cell` showing `value` (0 to 1).
struct ThinBarGeometry {
    QRectF track;
    QRectF fill;
};
ThinBarGeometry placeThinBar(const QSizeF& cell, double value);

class thinBar : public QWidget {
    Q_OBJECT
  public:
    explicit thinBar(QWidget* parent = nullptr);

    // Stores the fraction done, clamped to 0..1, and redraws the fill.
    void SetValue(double value);
    double value() const { return value_; }

    themedRect* trackRect() const { return track_; }
    themedRect* fillRect() const { return fill_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutRects();

    double value_ = 0;
    themedRect* track_;
    themedRect* fill_;
};

// A bar showing 0.
thinBar* newThinBar(QWidget* parent = nullptr);

}  // namespace pixhaul::ui
