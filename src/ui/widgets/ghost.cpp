#include "ui/widgets/ghost.h"

#include <QPushButton>

#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"

namespace pixhaul::ui {

QWidget* ghost(QPushButton* button) {
    themedRect* outline = newRect(QString(), QStringLiteral("pixhaul-line"), 0);
    QWidget* box = stack({outline, button});
    auto radius = [outline] {
        outline->setRadius(themeSize(outline, QStringLiteral("inputRadius")));
    };
    radius();
    // The radius is a size, not a colour: look it up again when another theme is installed.
    QObject::connect(ThemeNotifier::instance(), &ThemeNotifier::themeChanged, outline, radius);
    return box;
}

}  // namespace pixhaul::ui
