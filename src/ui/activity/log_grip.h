#pragma once
// LogGrip: the top edge of the log card, which the user drags up to give the log more room
// (and down to give it back): the card's smallest height follows the pointer, so the form
// above gives way and scrolls. The card keeps that height for as long as the window is open,
// through later runs. It never takes more than half the window, so the form always keeps a
// part of the window.
//
// The grip lies over the whole card but takes the pointer only on its top few units, the
// card's padding above the first line.
//
// Thread-safety: UI thread only.

#include <QWidget>

namespace pixhaul::ui {

class LogGrip final : public QWidget {
    Q_OBJECT
  public:
    // Sizes `card`, whose smallest height is `least` until the user drags.
    LogGrip(QWidget* card, int least, QWidget* parent = nullptr);

    // How tall the grip's band is, from the card's top.
    static constexpr int kBand = 8;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // A short handle mark in the middle of the band says it can be dragged.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QWidget* card_;
    const int least_;
    int pressY_ = 0;
    int startHeight_ = 0;
    bool dragging_ = false;
};

}  // namespace pixhaul::ui
