/*
 * Creates the Refresh button and bakes the theme's colours into its icon, one pixmap for the
 * normal and one for the disabled state. Since the colours are fixed in the pixels, the icon is
 * painted again on every theme change.
 */
#include "ui/header/refresh_button.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

#include "ui/theme/theme.h"
#include "ui/widgets/tinted_icon.h"

namespace pixhaul::ui {

namespace {

constexpr int kIconSide = 16;

QPixmap tinted(const QPushButton* button, const QString& colorName) {
    const qreal ratio = button->devicePixelRatioF();
    // Device pixels: a ratio of 1.5 gives 16 * 1.5 = 24, and the ratio set on the pixmap below
    // makes those 24 pixels cover 16 logical ones.
    const int side = static_cast<int>(std::lround(kIconSide * ratio));
    QPixmap pixmap = QPixmap::fromImage(tintIcon(themeIcon(button, QStringLiteral("viewRefresh")),
                                                 themeColor(button, colorName), QSize(side, side)));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The icon in the current variant's colours.
void paintIcon(QPushButton* button) {
    QIcon icon;
    icon.addPixmap(tinted(button, QStringLiteral("foreground")), QIcon::Normal);
    icon.addPixmap(tinted(button, QStringLiteral("disabled")), QIcon::Disabled);
    button->setIcon(icon);
}

}  // namespace

QPushButton* newRefreshButton() {
    auto* button = new QPushButton(QStringLiteral("Refresh"));
    button->setAccessibleName(QStringLiteral("Refresh"));
    button->setIconSize(QSize(kIconSide, kIconSide));
    setButtonImportance(button, Importance::Low);
    paintIcon(button);
    // Passing the button as context drops the connection when the button is destroyed, so the
    // lambda never sees a dangling pointer.
    QObject::connect(ThemeNotifier::instance(), &ThemeNotifier::themeChanged, button,
                     [button] { paintIcon(button); });
    return button;
}

}  // namespace pixhaul::ui
