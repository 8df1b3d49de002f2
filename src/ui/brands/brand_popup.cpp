#include "ui/brands/brand_popup.h"

#include <QCursor>
#include <QHideEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>

#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"

namespace pixhaul::ui {

namespace {

constexpr qreal kCardRadius = 10;
constexpr int kSmallestListRows = 3;
constexpr int kRowHeight = 32;

// Scrolls the brand list; at least a few rows high, wanting the whole list.
class ListScroll final : public QScrollArea {
  public:
    explicit ListScroll(QWidget* list) {
        setObjectName(QStringLiteral("brandListScroll"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);  // Tab goes to the check boxes; they scroll into view
        setWidgetResizable(true);
        setWidget(list);
        list->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }

    int listHeight() const { return widget()->minimumSizeHint().height(); }

    QSize minimumSizeHint() const override {
        const QSize list = widget()->minimumSizeHint();
        return {list.width(), std::min(list.height(), kSmallestListRows * kRowHeight)};
    }
    QSize sizeHint() const override { return widget()->minimumSizeHint(); }
};

}  // namespace

BrandPopup::BrandPopup(QWidget* window, QWidget* content)
    : QWidget(window, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      content_(content) {
    // Opaque, in the page's colour, and cut to the card: a translucent window shows black
    // corners where no compositor blends it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMouseReplay);
    auto* layout = new GeometryLayout<StackLayout>(StackLayout{}, this);
    layout->addWidget(content);
}

int BrandPopup::contentHeight(int width) const {
    const int minimum = content_->minimumSizeHint().height();
    if (!content_->hasHeightForWidth()) return minimum;
    return std::max(minimum, content_->heightForWidth(width));
}

int BrandPopup::naturalHeight(int width) const {
    int extra = 0;
    if (const auto* scroll = content_->findChild<ListScroll*>())
        extra = std::max(0, scroll->listHeight() - scroll->minimumSizeHint().height());
    return contentHeight(width) + extra;
}

void BrandPopup::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), themeColor(this, QStringLiteral("background")));
}

void BrandPopup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void BrandPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The pop-up had the pointer: the field never heard it leave, so it would keep its hover
    // shade until the pointer came back.
    if (QWidget* owner = field.data()) {
        const bool over = owner->rect().contains(owner->mapFromGlobal(QCursor::pos()));
        if (owner->testAttribute(Qt::WA_UnderMouse) != over) {
            owner->setAttribute(Qt::WA_UnderMouse, over);
            owner->update();
        }
    }
}

void BrandPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        hide();
        return;
    }
    // Return on a check box (the buttons take their own) closes the pop-up as Done does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* scrollingList(QWidget* list) { return new ListScroll(list); }

QWidget* separatorLine() {
    themedRect* line = newRect(QStringLiteral("separator"), QString(), 0);
    line->setMinSize({0, std::max(1.0f, themeSize(line, QStringLiteral("separatorThickness")))});
    return line;
}

}  // namespace pixhaul::ui
