// hoverTip: a widget that shows some content in place (an info icon, the header's status
// pill) and explains itself with the shared hover card of its hoverLayer.
//
// Pointing at the tip opens the card; leaving closes it unless a click pinned it; a click
// on the tip that owns a pinned card closes it, any other click pins the card for this tip.
// The tip is at least 20 x 20 so small icons stay easy to point at.
// Keyboard: Tab reaches the tip (a focus ring shows it) and opens its card; focus that
// reaches it otherwise (handed over, or moved on by Qt from a control that was hidden or
// disabled) opens none, and shows a ring only while the user works with keys; Space or Return
// pins or unpins it, Escape closes it, leaving the tip closes an unpinned card. Screen
// readers meet a button whose press opens the card, named by the title (or by the spoken
// name given to it, such as "About Version") and described by the text.
// Thread-safety: UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace pixhaul::ui {

class hoverLayer;

class hoverTip : public QWidget {
    Q_OBJECT
  public:
    hoverTip(hoverLayer* layer, const QString& title, const QString& text, QWidget* content,
             QWidget* parent = nullptr);
    ~hoverTip() override;

    // Change the card's text; an open card for this tip shows the change at once.
    void setText(const QString& text);

    // The name screen readers give the tip instead of its title; empty: the title.
    void setSpokenName(const QString& name);
    // A tip around words that tell a state is a label to screen readers, not a button; it
    // still takes the focus and pins its card on a press.
    void setSpokenAsLabel(bool label) { label_ = label; }
    bool spokenAsLabel() const { return label_; }

    const QString& title() const { return title_; }
    const QString& text() const { return text_; }
    QWidget* content() const { return content_; }
    hoverLayer* layer() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The pointer events of the tip, also reachable without a real pointer.
    void pointerEntered();
    void pointerLeft();
    void tapped();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void reshowIfOwner();

    void refreshName();

    QString title_;
    QString text_;
    QString spokenName_;
    bool label_ = false;
    QWidget* content_;
    QPointer<hoverLayer> layer_;
    // The focus ring shows focus the keyboard moved (focus_ring.h); not the focus a window
    // hands its first tab stop when it becomes active (Windows activates the window at
    // start).
    bool ringShown_ = false;
};

// A tip showing `content` (which it takes over) with that title and text on `layer`.
hoverTip* newHoverTip(hoverLayer* layer, const QString& title, const QString& text,
                      QWidget* content, QWidget* parent = nullptr);

// A tip showing the theme's "info" icon, tinted "pixhaul-muted", 16 x 16, centred. Screen
// readers call it "About <row>", after the row it explains (`row`, or the title when empty).
hoverTip* newInfoIcon(hoverLayer* layer, const QString& title, const QString& text,
                      QWidget* parent = nullptr, const QString& row = QString());

}  // namespace pixhaul::ui
