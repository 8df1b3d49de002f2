/*
 * Composes small widgets from the text, rectangle and layout helpers, taking colours by theme
 * name. Most results are plain pointers that can be nested straight into another container call.
 */
#include "ui/widgets/builders.h"

#include <QWidget>

#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {

namespace {

constexpr float kHeadingTracking = 1.2f;
constexpr float kFieldHeight = 40;

}  // namespace

themedText* heading(const QString& title) {
    themedText* text =
        newText(title.toUpper(), QStringLiteral("pixhaul-muted"), QStringLiteral("helperText"));
    text->setFontStyle(FontStyle{.bold = true});
    text->setTracking(kHeadingTracking);
    return text;
}

// The theme override is set on the inner stack, so the outer box that fixes the height lies
// outside it.
QWidget* field(QWidget* object) {
    QWidget* themed = stack({object});
    setThemeOverride(themed, fieldTheme());
    return fixed(0, kFieldHeight, {themed});
}

themedRect* line() {
    themedRect* hairline = newRect(QStringLiteral("pixhaul-line"), QString(), 0);
    hairline->setMinSize(QSizeF(0, 1));
    return hairline;
}

QWidget* row(QWidget* label, QWidget* content) { return container(formRow{0}, {label, content}); }

QWidget* named(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The match is exact and case-sensitive; the cast narrows Qt 6's qsizetype to int.
int indexOf(const QStringList& list, const QString& text) {
    return static_cast<int>(list.indexOf(text));
}

}  // namespace pixhaul::ui
