/*
 * Builds the small pieces the form's rows are made of: headings, themed field wrappers, hairlines
 * and label-and-content rows. A row usually pairs a label cell with a field of fixed height, and
 * the label cell can carry an info icon. Label texts are also recorded in the app's formLabels, so
 * that they can be recoloured together later.
 */
#include "ui/form/builders.h"

#include <QWidget>

#include "ui/app.h"
#include "ui/hover/hover_tip.h"
#include "ui/layouts/layouts.h"
#include "ui/theme.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"

namespace pixhaul::ui {

namespace {

constexpr float kHeadingTracking = 1.2f;
constexpr float kFieldHeight = 40;
constexpr float kLabelGap = 6;

}  // namespace

themedText* heading(const QString& title) {
    themedText* text =
        newText(title.toUpper(), QStringLiteral("pixhaul-muted"), QStringLiteral("helperText"));
    text->setStyle(FontStyle{.bold = true});
    text->setTracking(kHeadingTracking);
    return text;
}

QWidget* field(QWidget* object) {
    QWidget* themed = stack({object});
    setThemeOverride(themed, fieldTheme());
    return fixed(0, kFieldHeight, {themed});
}

themedRect* line() {
    // Only the height has a minimum, 1; the zero width leaves the length to the layout.
    themedRect* hairline = newRect(QStringLiteral("pixhaul-line"), QString(), 0);
    hairline->setMinSize(QSizeF(0, 1));
    return hairline;
}

QWidget* row(QWidget* label, QWidget* content) { return container(formRow{0}, {label, content}); }

// Gives the first match, or -1 when the text is absent, which as a combo box index means no
// selection. The comparison is case-sensitive.
int indexOf(const QStringList& list, const QString& text) {
    return static_cast<int>(list.indexOf(text));
}

QWidget* app::labelCell(const QString& label, QWidget* tip) {
    themedText* text = newText(label, QStringLiteral("foreground"), QStringLiteral("text"));
    formLabels.append(text);
    QList<QWidget*> parts{text};
    if (tip != nullptr) parts.append(tip);
    return container(hstack{kLabelGap}, parts);
}

hoverTip* app::info(const QString& title, const QString& text) {
    return newInfoIcon(hover, title, text);
}

}  // namespace pixhaul::ui
