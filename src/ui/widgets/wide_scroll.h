// WideScroll: a vertical scroll area whose content keeps the area's full width.
//
// A plain QScrollArea narrows its content by the scroll bar's width whenever the bar shows,
// so every field jumps narrower when anything below the form grows by a line. Here the
// content is always as wide as the area and the bar lies over its right margin; the content
// is as tall as it needs at that width (at least the visible height). Never scrolls sideways.
//
// Thread-safety: UI thread only.
#pragma once

#include <QScrollArea>

namespace pixhaul::ui {

class WideScroll final : public QScrollArea {
  public:
    explicit WideScroll(QWidget* content, QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void fitContent();
    void keepSideways();  // the sideways range back to nothing after Qt recomputed it
};

}  // namespace pixhaul::ui
