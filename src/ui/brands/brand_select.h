// brandSelect: the brand picker's field in the form. It looks and behaves like a select box
// (drop-down look, the selected text or the placeholder, focus, hover, disabled state), but
// its own option list never opens: a click or tap on the enabled field, and the keys Up, Down,
// Space, Return and keypad Enter while it has keyboard focus, run `onTap` instead. Its option
// list only ever holds the one text it was given, shown cut with "…" only where the field is
// too narrow for it. The placeholder is drawn in the theme's
// "placeholder" colour (a style sheet's text colour would otherwise win over it).
//
// Thread-safety: UI thread only, like every widget.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

namespace pixhaul::ui {

class brandSelect final : public QComboBox {
    Q_OBJECT
  public:
    explicit brandSelect(QWidget* parent = nullptr);

    // Run instead of the select box's own option list.
    std::function<void()> onTap;
    // The pop-up the field opens, shown to screen readers as the field's child while open.
    QPointer<QWidget> popup;

    // Non-empty: the option list becomes exactly this text, selected. Empty: no options and
    // no selection, so the placeholder shows. Does nothing when the text is already shown.
    void setText(const QString& text);

    // What the field shows: the chosen text or the placeholder, ending in "…" only when it is
    // wider than the field's text area.
    QString shownText() const;
    // Where that text is drawn: the edit field less a pixel each side.
    QRect textRect() const;

    // Replaces the option list: opening the field runs onTap (also for accessibility tools).
    void showPopup() override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void tapped();
};

// A field with that placeholder and onTap.
brandSelect* newBrandSelect(const QString& placeholder, std::function<void()> onTap);

}  // namespace pixhaul::ui
