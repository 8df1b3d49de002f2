#include "ui/widgets/wide_scroll.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace pixhaul::ui {

WideScroll::WideScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(content);
    content->installEventFilter(this);
    // The content reaches under the vertical bar: that sliver is its margin, never a reason
    // to scroll sideways (focusing a field would otherwise shift the form a few pixels).
    fitContent();
}

void WideScroll::resizeEvent(QResizeEvent* event) {
    fitContent();
    QScrollArea::resizeEvent(event);
    keepSideways();
}

bool WideScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitContent();
        updateGeometry();  // the page gives the form its full height where it can
    }
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::Resize) keepSideways();
    return handled;
}

bool WideScroll::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest) keepSideways();
    return handled;
}

void WideScroll::keepSideways() {
    QScrollBar* sideways = horizontalScrollBar();
    if (sideways->maximum() != 0 || sideways->minimum() != 0) sideways->setRange(0, 0);
}

void WideScroll::fitContent() {
    QWidget* content = widget();
    if (content == nullptr) return;
    const int width = contentsRect().width();
    int height = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
    if (height < 0) height = content->minimumSizeHint().height();
    content->resize(width, std::max(height, viewport()->height()));
}

}  // namespace pixhaul::ui
