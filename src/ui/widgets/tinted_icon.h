// tintedIcon: a theme icon recoloured with a theme colour, in a square box of fixed side.
//
// The icon and the colour are *names*, resolved at paint time against the theme of the
// widget's subtree, so the icon follows the variant and overrides. Only the icon's shape
// (its alpha) is kept; every visible pixel takes the named colour.
// Thread-safety: UI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QIcon;

namespace pixhaul::ui {

// The icon itself: paints the named icon over its whole area in the named colour.
class TintedIconView : public QWidget {
    Q_OBJECT
  public:
    TintedIconView(const QString& iconName, const QString& colorName, QWidget* parent = nullptr);

    const QString& iconName() const { return icon_; }
    const QString& colorName() const { return color_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString icon_;
    QString color_;
    // The last picture painted and what it was made from: the form repaints whole when it
    // is greyed out, and tinting afresh each time cost more than the rest of its paint.
    struct Tinted {
        qint64 iconKey = 0;
        QRgb color = 0;
        QSize pixels;
        QImage image;
    };
    Tinted tinted_;
};

// `icon` drawn in colour `color` at `size` device pixels (transparent where the icon is).
QImage tintIcon(const QIcon& icon, const QColor& color, const QSize& size);

// A box exactly `side` x `side` holding the icon `iconName` tinted `colorName`.
QWidget* tintedIcon(const QString& iconName, const QString& colorName, int side,
                    QWidget* parent = nullptr);

}  // namespace pixhaul::ui
