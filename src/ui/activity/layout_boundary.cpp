#include "ui/activity/layout_boundary.h"

#include <QEvent>
#include <QResizeEvent>

namespace pixhaul::ui {

LayoutBoundary::LayoutBoundary(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    content_->setParent(this);
    setSizePolicy(content_->sizePolicy());
    told_ = current();
}

QSize LayoutBoundary::sizeHint() const { return content_->sizeHint(); }

QSize LayoutBoundary::minimumSizeHint() const { return content_->minimumSizeHint(); }

bool LayoutBoundary::hasHeightForWidth() const { return content_->hasHeightForWidth(); }

int LayoutBoundary::heightForWidth(int width) const { return content_->heightForWidth(width); }

LayoutBoundary::Told LayoutBoundary::current() const {
    return {minimumSizeHint(), width(), hasHeightForWidth() ? heightForWidth(width()) : -1};
}

bool LayoutBoundary::parentMustKnow(const Told& now) const {
    // Resized since the last word: what the parent measured then may be gone.
    if (now.width != told_.width) return true;
    if (now.minimum.height() != told_.minimum.height()) return true;
    if (now.heightAtWidth != told_.heightAtWidth) return true;
    // A wider minimum that still fits changes nothing the parent places.
    return now.minimum.width() > now.width;
}

void LayoutBoundary::passOn() {
    told_ = current();
    ++passedOn_;
    updateGeometry();
}

bool LayoutBoundary::event(QEvent* event) {
    // Posted here when the content's size hints changed; the content has already laid
    // itself out again at its size.
    if (event->type() == QEvent::LayoutRequest) {
        if (parentMustKnow(current())) passOn();
        return true;
    }
    return QWidget::event(event);
}

void LayoutBoundary::resizeEvent(QResizeEvent* event) {
    content_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace pixhaul::ui
