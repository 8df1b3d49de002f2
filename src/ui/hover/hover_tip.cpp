#include "ui/hover/hover_tip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/hover/hover_layer.h"
#include "ui/theme/theme.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/tinted_icon.h"

namespace pixhaul::ui {

namespace {

constexpr QSize kSmallestTip(20, 20);
constexpr int kInfoIconSide = 16;
constexpr qreal kFocusRingWidth = 2;
constexpr qreal kFocusRingRadius = 6;

// A tip is a button to screen readers (or a label, when it shows a state): pressing it pins
// (or unpins) its card.
class TipAccessible final : public QAccessibleWidget {
  public:
    explicit TipAccessible(hoverTip* tip) : QAccessibleWidget(tip, QAccessible::Button) {}

    QAccessible::Role role() const override {
        return static_cast<hoverTip*>(widget())->spokenAsLabel() ? QAccessible::StaticText
                                                                 : QAccessible::Button;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) static_cast<hoverTip*>(widget())->tapped();
    }
};

QAccessibleInterface* tipFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(hoverTip::staticMetaObject.className()))
        return new TipAccessible(static_cast<hoverTip*>(object));
    return nullptr;
}

void installTipAccessibility() {
    // The static's initialiser runs a single time, so the first tip registers the factory and
    // later constructors pass straight through.
    static const bool installed = [] {
        QAccessible::installFactory(tipFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

hoverTip::hoverTip(hoverLayer* layer, const QString& title, const QString& text, QWidget* content,
                   QWidget* parent)
    : QWidget(parent), title_(title), text_(text), content_(content), layer_(layer) {
    auto* fill = new QGridLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_, 0, 0);
    installTipAccessibility();  // before anything asks for this tip's interface
    installFocusRings();        // tells the user's Tab from Qt's own moves
    setFocusPolicy(Qt::TabFocus);
    refreshName();
    setAccessibleDescription(text_);
}

hoverTip::~hoverTip() {
    // A card left open for a tip that no longer exists could never be closed by pointing.
    if (layer_ != nullptr) layer_->hide(this);
}

QSize hoverTip::minimumSizeHint() const {
    // The larger value wins on each axis: content of 8 by 30 gives 20 by 30, so a small icon still
    // leaves room to point at.
    return QWidget::minimumSizeHint().expandedTo(kSmallestTip);
}

QSize hoverTip::sizeHint() const { return QWidget::sizeHint().expandedTo(kSmallestTip); }

hoverLayer* hoverTip::layer() const { return layer_.data(); }

void hoverTip::setSpokenName(const QString& name) {
    spokenName_ = name;
    refreshName();
}

void hoverTip::refreshName() { setAccessibleName(spokenName_.isEmpty() ? title_ : spokenName_); }

void hoverTip::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleDescription(text_);
    reshowIfOwner();
}

void hoverTip::reshowIfOwner() {
    // Showing again makes the layer reread the text and measure the card anew; handing back the
    // current pin state keeps a pinned card pinned.
    if (layer_ != nullptr && layer_->owner() == this) layer_->show(this, layer_->pinned());
}

void hoverTip::pointerEntered() {
    // For the owner this must do nothing, as showing again with false would unpin a card the user
    // pinned. A card pinned by another tip is replaced by this tip's unpinned one.
    if (layer_ == nullptr || layer_->owner() == this) return;
    layer_->show(this, false);
}

void hoverTip::pointerLeft() {
    // A pinned card outlives the pointer. The layer ignores the hide when another tip has taken
    // the card over.
    if (layer_ == nullptr || layer_->pinned()) return;
    layer_->hide(this);
}

void hoverTip::tapped() {
    if (layer_ == nullptr) return;
    // Both conditions matter: a card merely open from hovering gets pinned by the first tap, and
    // the second tap closes it.
    if (layer_->owner() == this && layer_->pinned()) {
        layer_->hide(this);
        return;
    }
    layer_->show(this, true);
}

void hoverTip::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Coming back to the window keeps the ring as it was.
    if (reason != Qt::ActiveWindowFocusReason) ringShown_ = focusShowsRing(reason);
    update();
    // Only the user's own Tab opens the card, not focus the program hands over, nor Qt's
    // move on from a control that was hidden or disabled.
    const bool tab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (tab && focusCame(reason) == FocusCame::ByKeys) pointerEntered();
}

void hoverTip::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason) ringShown_ = false;
    update();
    pointerLeft();
}

void hoverTip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            tapped();
            return;
        case Qt::Key_Escape:
            // Serves a card that is open but not pinned, since the layer's event filter takes
            // Escape first for a pinned one. When this tip owns no card, the key goes on to the
            // base class.
            if (layer_ != nullptr && layer_->owner() == this) {
                event->accept();
                layer_->hide(this);
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void hoverTip::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!hasFocus() || !ringShown_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themeColor(this, QStringLiteral("primary")), kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so moving the path in by 1, half the width of 2, keeps the whole
    // stroke inside the widget.
    const qreal inset = kFocusRingWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kFocusRingRadius,
                            kFocusRingRadius);
}

void hoverTip::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pointerEntered();
}

void hoverTip::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerLeft();
}

void hoverTip::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes the release come back here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void hoverTip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Dragging off the tip before letting go cancels the click.
    if (rect().contains(event->position().toPoint())) tapped();
}

hoverTip* newHoverTip(hoverLayer* layer, const QString& title, const QString& text,
                      QWidget* content, QWidget* parent) {
    return new hoverTip(layer, title, text, content, parent);
}

hoverTip* newInfoIcon(hoverLayer* layer, const QString& title, const QString& text, QWidget* parent,
                      const QString& row) {
    // This wrapper fills the tip while the icon stays centred in it, even when the tip is larger
    // than the icon's 16 by 16.
    auto* centre = new QWidget;
    auto* cell = new QGridLayout(centre);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(
        tintedIcon(QStringLiteral("info"), QStringLiteral("pixhaul-muted"), kInfoIconSide), 0, 0,
        Qt::AlignCenter);
    hoverTip* tip = newHoverTip(layer, title, text, centre, parent);
    tip->setSpokenName(QStringLiteral("About ") + (row.isEmpty() ? title : row));
    return tip;
}

}  // namespace pixhaul::ui
