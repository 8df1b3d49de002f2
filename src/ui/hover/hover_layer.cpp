#include "ui/hover/hover_layer.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/hover/card_position.h"
#include "ui/hover/hover_tip.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/tip_body.h"

namespace pixhaul::ui {

namespace {

constexpr float kCardRadius = 10;
constexpr int cardPadTop = 12, cardPadRight = 14, cardPadBottom = 12, cardPadLeft = 14;
constexpr int kTitleBodyGap = 4;

QWidget* cardContent(themedText* title, TipBody* body) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(cardPadLeft, cardPadTop, cardPadRight, cardPadBottom);
    column->setSpacing(kTitleBodyGap);
    column->addWidget(title);
    column->addWidget(body);
    column->addStretch();
    return content;
}

// Where the tip's top left corner is in the root.
QPoint anchorOf(const QWidget* root, const QWidget* tip) {
    return root->mapFromGlobal(tip->mapToGlobal(QPoint(0, 0)));
}

// Whether a part of the tip is cut off by one of its parents up to the root (scrolled out
// of the form's view, say).
bool cutOff(const QWidget* root, const QWidget* tip) {
    const QRect whole(anchorOf(root, tip), tip->size());
    QRect shown = whole;
    for (const QWidget* w = tip->parentWidget(); w != nullptr && w != root && !w->isWindow();
         w = w->parentWidget())
        shown &= QRect(anchorOf(root, w), w->size());
    return shown != whole;
}

}  // namespace

hoverLayer::hoverLayer() : layer_(new QWidget) {
    setParent(layer_);
    // Without a layout the overlay neither moves nor resizes the card and adds nothing to
    // the window's minimum size.
    layer_->setObjectName(QStringLiteral("hoverLayer"));
    layer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    buildCard();
}

void hoverLayer::buildCard() {
    card_ = new QWidget(layer_);
    card_->setObjectName(QStringLiteral("hoverCard"));
    title_ = newText(QString(), QStringLiteral("foreground"), QStringLiteral("text"));
    FontStyle bold;
    bold.bold = true;
    title_->setFontStyle(bold);
    body_ = new TipBody;
    // Background first, content second: the later child of a grid cell is drawn on top.
    auto* stack = new QGridLayout(card_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(
        newRect(QStringLiteral("overlayBackground"), QStringLiteral("pixhaul-line"), kCardRadius),
        0, 0);
    stack->addWidget(cardContent(title_, body_), 0, 0);
    card_->hide();
}

void hoverLayer::show(hoverTip* tip, bool pinned) {
    if (root_ == nullptr || tip == nullptr) return;
    owner_ = tip;
    pinned_ = pinned;
    // Only a pinned card watches the window's clicks and keys.
    if (pinned) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    title_->SetText(tip->title());
    body_->setSegment(tip->text(), QStringLiteral("pixhaul-muted"));
    sizeCard();
    placeCard(tip);
    watchAnchor(tip);
    card_->show();
    card_->raise();
    layer_->update();
}

void hoverLayer::watchAnchor(hoverTip* tip) {
    unwatchAnchor();
    anchorAt_ = anchorOf(root_, tip);
    anchorCut_ = cutOff(root_, tip);
    for (QWidget* w = tip; w != nullptr; w = w->parentWidget()) {
        w->installEventFilter(this);
        anchorChain_ << w;
        if (w == root_ || w->isWindow()) break;
    }
}

void hoverLayer::unwatchAnchor() {
    for (const QPointer<QWidget>& w : anchorChain_)
        if (w != nullptr) w->removeEventFilter(this);
    anchorChain_.clear();
}

void hoverLayer::anchorMayHaveMoved() {
    const hoverTip* tip = owner_.data();
    if (tip == nullptr || root_ == nullptr) return;
    const bool newlyCut = !anchorCut_ && cutOff(root_, tip);
    if (!tip->isVisible() || anchorOf(root_, tip) != anchorAt_ || newlyCut) hide();
}

void hoverLayer::hide(hoverTip* tip) {
    if (tip != nullptr && tip != owner_) return;
    owner_ = nullptr;
    pinned_ = false;
    qApp->removeEventFilter(this);
    unwatchAnchor();
    if (card_->isVisible()) card_->hide();
}

bool hoverLayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
            // A pinned card sees these from every widget; only the tip's own chain counts.
            if (auto* widget = qobject_cast<QWidget*>(watched); anchorChain_.contains(widget))
                anchorMayHaveMoved();
            return false;
        case QEvent::MouseButtonRelease:
            if (!swallowRelease_) return false;
            swallowRelease_ = false;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return pressWhilePinned(watched, event);
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (key->key() != Qt::Key_Escape || widget == nullptr || root_ == nullptr ||
                widget->window() != root_->window())
                return false;
            hide();
            return true;
        }
        default:
            return false;
    }
}

bool hoverLayer::pressWhilePinned(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!pinned_ || widget == nullptr || root_ == nullptr || widget->window() != root_->window())
        return false;
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (card_->isVisible() && card_->rect().contains(card_->mapFromGlobal(global))) {
        event->accept();  // on the card: it stays, and nothing under it is clicked
        return true;
    }
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const hoverTip*>(w) != nullptr) return false;  // the tip decides
    }
    hide();
    swallowRelease_ = true;
    event->accept();
    return true;
}

hoverTip* hoverLayer::owner() const { return owner_.data(); }

// The card is always kCardWidth wide and exactly as tall as its wrapped text needs. The
// height is measured from the title and the body themselves: the card's layouts may still
// hold the previous tip's measures (a new text only reaches them on the next layout pass),
// which cut a longer text short or left a shorter one an empty area below it.
void hoverLayer::sizeCard() {
    const int width = static_cast<int>(kCardWidth);
    const int textWidth = width - cardPadLeft - cardPadRight;
    const int height = cardPadTop + title_->sizeHint().height() + kTitleBodyGap +
                       body_->heightForWidth(textWidth) + cardPadBottom;
    card_->resize(width, height);
    if (QLayout* layout = card_->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

void hoverLayer::placeCard(const hoverTip* tip) {
    const QPoint tipTopLeft = anchorOf(root_, tip);
    const QPointF inRoot = cardPosition(QRectF(tipTopLeft, QSizeF(tip->size())),
                                        QSizeF(root_->size()), QSizeF(card_->size()));
    const QPoint global = root_->mapToGlobal(inRoot.toPoint());
    card_->move(layer_->mapFromGlobal(global));
}

hoverLayer* newHoverLayer() { return new hoverLayer; }

}  // namespace pixhaul::ui
