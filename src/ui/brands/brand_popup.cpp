#include "ui/brands/brand_popup.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"

namespace pixhaul::ui {

BrandPopup::BrandPopup(QWidget* window, QWidget* content)
    : QWidget(window, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoMouseReplay);
    auto* layout = new GeometryLayout<StackLayout>(StackLayout{}, this);
    layout->addWidget(content);
}

int BrandPopup::contentHeight(int width) const {
    const int minimum = content_->minimumSizeHint().height();
    if (!content_->hasHeightForWidth()) return minimum;
    return std::max(minimum, content_->heightForWidth(width));
}

void BrandPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* separatorLine() {
    themedRect* line = newRect(QStringLiteral("separator"), QString(), 0);
    line->setMinSize({0, std::max(1.0f, themeSize(line, QStringLiteral("separatorThickness")))});
    return line;
}

}  // namespace pixhaul::ui
