// hoverLayer: the one explanation card shared by every hover tip of the window, and the
// overlay that carries it above the page.
//
// The window stacks `layer()` above its page and hands the stack to setRoot(); cards are
// placed relative to that root. Pointing at a tip shows its card; clicking pins it so it
// stays after the pointer leaves; hide() closes it. The overlay lets every pointer event
// through to the page below (as the card itself does), so an open card never steals hover
// from the tips and controls underneath. A pinned card does take the next click in its
// window: a click on a tip goes to that tip, a click on the card keeps it, and a click
// anywhere else closes it and goes no further, so it never works a control hidden under the
// card. Escape closes a pinned card too. A card is placed by its tip: when the tip moves in
// the window (the form scrolls, the log's edge is dragged, the layout changes), is hidden,
// or a parent cuts it off, the card closes, pinned or not.
//
// Ownership: the hoverLayer object is a child of its `layer()` widget, so whoever takes the
// layer into a widget tree owns both.
// Thread-safety: UI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pixhaul::ui {

class hoverTip;
class themedText;
class TipBody;

class hoverLayer : public QObject {
    Q_OBJECT
  public:
    // Builds the overlay and its hidden card; no root, no owner, not pinned.
    hoverLayer();

    // Opens the card for `tip` (pinned or not). Does nothing until a root is set.
    void show(hoverTip* tip, bool pinned);
    // Closes the card if `tip` owns it; with nullptr closes it whoever owns it.
    void hide(hoverTip* tip = nullptr);

    void setRoot(QWidget* root) { root_ = root; }
    QWidget* root() const { return root_; }
    QWidget* layer() const { return layer_; }
    QWidget* card() const { return card_; }
    themedText* title() const { return title_; }
    TipBody* body() const { return body_; }
    hoverTip* owner() const;
    bool pinned() const { return pinned_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool pressWhilePinned(QObject* watched, QEvent* event);
    void watchAnchor(hoverTip* tip);
    void unwatchAnchor();
    void anchorMayHaveMoved();
    void buildCard();
    void sizeCard();
    void placeCard(const hoverTip* tip);

    QPointer<QWidget> root_;
    QWidget* layer_;
    QWidget* card_ = nullptr;
    themedText* title_ = nullptr;
    TipBody* body_ = nullptr;
    QPointer<hoverTip> owner_;
    bool pinned_ = false;
    bool swallowRelease_ = false;  // the press closed the card: its release goes nowhere
    // The tip and its parents up to the root, watched for moves while the card is open;
    // where the tip was in the root when the card was placed, and whether a parent cut a
    // part of it off then.
    QList<QPointer<QWidget>> anchorChain_;
    QPoint anchorAt_;
    bool anchorCut_ = false;
};

// A new layer as described above; place newHoverLayer()->layer() above the page.
hoverLayer* newHoverLayer();

}  // namespace pixhaul::ui
