// BrandPopup: the brand picker's pop-up window. A frameless, non-modal pop-up: it closes on a
// click outside it and on Escape, and its contents keep the keyboard while it is open (Tab
// moves through its check boxes and buttons). Its corners are transparent so the rounded card
// inside it shows as drawn. The click that closes it is not replayed to what lies under it,
// so a click on the field closes the pop-up and never opens it again.
//
// Thread-safety: UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

namespace pixhaul::ui {

class BrandPopup final : public QWidget {
    Q_OBJECT
  public:
    // `window`: the window the pop-up belongs to (may be null in tests); `content` fills it.
    BrandPopup(QWidget* window, QWidget* content);

    QWidget* content() const { return content_; }
    // The field that opens the pop-up: its parent for screen readers.
    QPointer<QWidget> field;
    // The height the content needs at `width`.
    int contentHeight(int width) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* content_;
};

// A horizontal hairline in the theme's "separator" colour, "separatorThickness" high.
QWidget* separatorLine();

}  // namespace pixhaul::ui
