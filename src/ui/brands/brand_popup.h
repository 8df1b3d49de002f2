// BrandPopup: the brand picker's pop-up window. A frameless, non-modal pop-up: it closes on a
// click outside it, on Escape and on Return (as Done), and its contents keep the keyboard
// while it is open (Tab moves through its check boxes and buttons). The window is cut to the
// rounded card's outline and filled with the page's colour behind the card, so its corners
// are clean with or without a compositor. The click that closes it is not replayed to what
// lies under it, so a click on the field closes the pop-up and never opens it again. Closing
// it takes the field's hover shade away when the pointer is no longer over the field.
//
// Thread-safety: UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

class QHideEvent;
class QPaintEvent;
class QResizeEvent;

namespace pixhaul::ui {

class BrandPopup final : public QWidget {
    Q_OBJECT
  public:
    // `window`: the window the pop-up belongs to (may be null in tests); `content` fills it.
    BrandPopup(QWidget* window, QWidget* content);

    QWidget* content() const { return content_; }
    // The field that opens the pop-up: its parent for screen readers.
    QPointer<QWidget> field;
    // The height the content needs at `width` with its list scrolled to its smallest.
    int contentHeight(int width) const;
    // The height at which the whole list shows without scrolling.
    int naturalHeight(int width) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* content_;
};

// The pop-up's list of brands in a vertical scroll area that shows it whole when there is room
// and scrolls it when the pop-up is cut to the screen.
QWidget* scrollingList(QWidget* list);

// A horizontal hairline in the theme's "separator" colour, "separatorThickness" high.
QWidget* separatorLine();

}  // namespace pixhaul::ui
