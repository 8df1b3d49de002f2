// Style sheets that make Qt's standard widgets follow a theme and variant.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <cmath>
#include <mutex>

#include "ui/theme/theme.h"

// The glyphs' resource initialiser lives in the global namespace; calling it also keeps the
// linker from dropping the resource object out of the static library.
static void initGlyphResources() { Q_INIT_RESOURCE(glyphs); }

namespace pixhaul::ui {

namespace {

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

QString px(float value) { return QString::number(std::lround(value)) + QStringLiteral("px"); }

// The keyboard focus ring: this wide, in the accent colour, on every control that takes focus.
constexpr float kFocusRing = 2;

// Source-over composition of a translucent overlay (hover, pressed, focus) on a fill.
QColor over(const QColor& base, const QColor& overlay) {
    const double oa = overlay.alphaF();
    const double ba = base.alphaF() * (1.0 - oa);
    const double a = oa + ba;
    if (a <= 0.0) return QColor(0, 0, 0, 0);
    auto mix = [&](double o, double b) { return (o * oa + b * ba) / a; };
    QColor out;
    out.setRgbF(float(mix(overlay.redF(), base.redF())),
                float(mix(overlay.greenF(), base.greenF())),
                float(mix(overlay.blueF(), base.blueF())), float(a));
    return out;
}

// The small single-colour pictures the style sheets need (check mark, radio dot, drop-down
// arrow) are embedded per variant, each in the colour named beside it; a style sheet reads
// them through ":/" urls, so nothing is ever written to disk.
struct GlyphRow {
    const char* file;
    const char* colorName;
};

constexpr GlyphRow kGlyphs[] = {
    {"check", "foregroundOnPrimary"},
    {"check-disabled", "background"},
    {"dot", "primary"},
    {"dot-disabled", "disabled"},
    {"arrow", "foreground"},
    {"arrow-disabled", "disabled"},
};

QString glyphPath(const char* file, Variant variant) {
    static std::once_flag once;
    std::call_once(once, [] { initGlyphResources(); });
    const QString folder =
        variant == Variant::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    return QStringLiteral(":/glyphs/%1/%2" PIXHAUL_PICTURE_SUFFIX).arg(folder, QLatin1String(file));
}

QString glyphUrl(const char* file, Variant variant) {
    return QStringLiteral("url(\"%1\")").arg(glyphPath(file, variant));
}

struct Palette {
    const Theme& theme;
    Variant variant;
    QColor operator()(const char* name) const {
        return theme.color(QString::fromLatin1(name), variant);
    }
    float size(const char* name) const { return theme.size(QString::fromLatin1(name)); }
};

// One importance level of QPushButton: its fill and text, with hover, pressed and disabled
// states layered the way the rest of the window draws them. Focus is the ring of
// buttonSheet, never a change of fill, so a focused button keeps its colours and its shape.
QString buttonRules(const QString& selector, const QColor& fill, const QColor& text,
                    const Palette& c, bool transparentWhenDisabled) {
    const QColor disabledFill = transparentWhenDisabled ? QColor(0, 0, 0, 0) : c("disabledButton");
    return QStringLiteral(
               "%1 { background-color: %2; color: %3; }\n"
               "%1:hover { background-color: %4; }\n"
               "%1:pressed { background-color: %5; }\n"
               "%1:disabled { background-color: %6; color: %7; }\n")
        .arg(selector, css(fill), css(text), css(over(fill, c("hover"))),
             css(over(fill, c("pressed"))), css(disabledFill), css(c("disabled")));
}

// Every button carries a transparent ring the width of the focus ring, so showing the ring
// on focus moves neither the text nor the rounded outline. The style's own focus frame (a
// square box inside the button after a Tab) is switched off: the ring is the only mark.
QString buttonSheet(const Palette& c) {
    QString sheet =
        QStringLiteral(
            "QPushButton { border: %4 solid transparent; border-radius: %1; "
            "padding: 0px %2; min-height: %3; outline: none; }\n")
            .arg(px(c.size("inputRadius")), px(std::max(0.0f, c.size("innerPadding") - kFocusRing)),
                 px(c.size("text") + 2 * c.size("innerPadding") - 2 * kFocusRing), px(kFocusRing));
    sheet += buttonRules(QStringLiteral("QPushButton"), c("button"), c("foreground"), c, false);
    sheet += buttonRules(QStringLiteral("QPushButton[importance=\"low\"]"), QColor(0, 0, 0, 0),
                         c("foreground"), c, true);
    sheet += buttonRules(QStringLiteral("QPushButton[importance=\"high\"]"), c("primary"),
                         c("foregroundOnPrimary"), c, false);
    sheet += buttonRules(QStringLiteral("QPushButton[importance=\"danger\"]"), c("error"),
                         c("foregroundOnError"), c, false);
    // Focus shows only where the keyboard moved it (ui/widgets/focus_ring.h). On the filled
    // accent button an accent ring would vanish into the fill: there it is the text colour.
    sheet += QStringLiteral("QPushButton:focus[keyboardFocus=\"true\"] { border-color: %1; }\n")
                 .arg(css(c("primary")));
    sheet += QStringLiteral(
                 "QPushButton[importance=\"high\"]:focus[keyboardFocus=\"true\"] { "
                 "border-color: %1; }\n")
                 .arg(css(c("foreground")));
    return sheet;
}

QString inputSheet(const Palette& c) {
    const float border = c.size("inputBorder");
    const float padding = c.size("innerPadding");
    const QString frame = QStringLiteral(
                              "background-color: %1; color: %2; border: %3 solid %4; "
                              "border-radius: %5; padding: 0px %6; "
                              "selection-background-color: %7; selection-color: %2;")
                              .arg(css(c("inputBackground")), css(c("foreground")), px(border),
                                   css(c("inputBorder")), px(c.size("inputRadius")),
                                   px(std::max(0.0f, padding - border)), css(c("selection")));
    // Focused, the border becomes the focus ring; the padding gives back what the wider border
    // takes, so the text stays where it was.
    const QString focused =
        QStringLiteral("border: %1 solid %2; padding: 0px %3;")
            .arg(px(kFocusRing), css(c("primary")), px(std::max(0.0f, padding - kFocusRing)));
    const float itemPadding = std::max(0.0f, padding - border);
    return QStringLiteral(
               "QLineEdit, QComboBox { %1 }\n"
               "QLineEdit:focus, QComboBox:focus[keyboardFocus=\"true\"] { %2 }\n"
               "QComboBox:hover { background-color: %3; }\n"
               "QLineEdit:disabled, QComboBox:disabled { color: %4; }\n"
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center "
               "right; "
               "width: %5; border: none; }\n"
               "QComboBox::down-arrow { image: %6; width: %7; height: %7; }\n"
               "QComboBox::down-arrow:disabled { image: %8; }\n")
               .arg(frame, focused, css(over(c("inputBackground"), c("hover"))), css(c("disabled")),
                    px(c.size("inlineIcon") + padding), glyphUrl("arrow", c.variant),
                    px(c.size("inlineIcon") * 0.8f), glyphUrl("arrow-disabled", c.variant)) +
           // The open list: the menu surface with the window's hairline, rows as tall as the
           // pop-up's check boxes, their text starting where the field's text starts.
           QStringLiteral(
               "QComboBox QAbstractItemView { background-color: %1; color: %2; "
               "border: 1px solid %3; padding: 4px 0px; outline: none; "
               "selection-background-color: %4; selection-color: %2; }\n"
               "QComboBox QAbstractItemView::item { min-height: %5; padding: 0px %6; "
               "border: none; }\n"
               "QComboBox QAbstractItemView::item:selected, "
               "QComboBox QAbstractItemView::item:hover { background-color: %4; color: %2; }\n")
               .arg(css(c("menuBackground")), css(c("foreground")), css(c("pixhaul-line")),
                    css(over(c("menuBackground"), c("hover"))), px(32),
                    px(std::max(0.0f, itemPadding - 1)));
}

// The indicator's border; a radio's corner radius is half the whole indicator, so it is round.
constexpr float kToggleBorder = 2;

QString toggleSheet(const Palette& c) {
    const float boxSide = std::round(c.size("inlineIcon") * 0.8f);
    const QString box = px(boxSide);
    return QStringLiteral(
               "QCheckBox, QRadioButton { color: %1; spacing: %2; background: transparent; "
               "border: %11 solid transparent; border-radius: %12; padding: 0px 4px 0px 2px; "
               "outline: none; }\n"
               "QCheckBox:focus[keyboardFocus=\"true\"], "
               "QRadioButton:focus[keyboardFocus=\"true\"] { border-color: %13; }\n"
               "QCheckBox:disabled, QRadioButton:disabled { color: %3; }\n"
               "QCheckBox::indicator, QRadioButton::indicator { width: %4; height: %4; "
               "border: %10 solid %1; background-color: transparent; }\n"
               "QCheckBox::indicator { border-radius: 3px; }\n"
               "QRadioButton::indicator { border-radius: %5; }\n"
               "QCheckBox::indicator:hover, QRadioButton::indicator:hover { background-color: %6; "
               "}\n"
               "QCheckBox::indicator:checked { background-color: %7; border-color: %7; image: %8; "
               "}\n"
               "QRadioButton::indicator:checked { border-color: %7; image: %9; }\n"
               "QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: "
               "%3; }\n")
        .arg(css(c("foreground")), px(c.size("innerPadding")), css(c("disabled")), box,
             px(boxSide / 2 + kToggleBorder), css(c("hover")), css(c("primary")),
             glyphUrl("check", c.variant), glyphUrl("dot", c.variant))
        .arg(px(kToggleBorder), px(kFocusRing), px(c.size("selectionRadius")), css(c("primary")))
        .append(
            QStringLiteral(
                "QCheckBox::indicator:checked:disabled { background-color: %1; border-color: %1; "
                "image: %2; }\n"
                "QRadioButton::indicator:checked:disabled { image: %3; }\n")
                .arg(css(c("disabled")), glyphUrl("check-disabled", c.variant),
                     glyphUrl("dot-disabled", c.variant)));
}

QString scrollSheet(const Palette& c) {
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %1; margin: 0px; }\n"
               "QScrollBar:horizontal { background: transparent; height: %1; margin: 0px; }\n"
               "QScrollBar::handle { background-color: %2; border-radius: %3; margin: 2px; }\n"
               "QScrollBar::handle:vertical { min-height: 24px; }\n"
               "QScrollBar::handle:horizontal { min-width: 24px; }\n"
               "QScrollBar::handle:hover { background-color: %4; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: "
               "none; "
               "background: none; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
               "QScrollArea { background: transparent; border: none; }\n"
               "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }\n")
        .arg(px(c.size("scrollBar")), css(c("scrollBar")), px(c.size("scrollBarRadius")),
             css(over(c("scrollBar"), c("hover"))));
}

QString surfaceSheet(const Palette& c) {
    return QStringLiteral(
               "QWidget { color: %1; }\n"
               "QMainWindow, QDialog { background-color: %2; }\n"
               "QListView { background: transparent; border: 2px solid transparent; "
               "border-radius: 4px; color: %1; outline: none; "
               "selection-background-color: %3; selection-color: %1; }\n"
               "QListView:focus[keyboardFocus=\"true\"] { border-color: %4; }\n"
               "QLabel { background: transparent; }\n")
        .arg(css(c("foreground")), css(c("background")), css(c("selection")), css(c("primary")));
}

}  // namespace

std::vector<ThemeGlyph> themeGlyphs(Variant variant) {
    std::vector<ThemeGlyph> glyphs;
    for (const GlyphRow& row : kGlyphs)
        glyphs.push_back({glyphPath(row.file, variant), QString::fromLatin1(row.colorName)});
    return glyphs;
}

QString themedStyleSheet(const Theme& theme, Variant variant) {
    const Palette c{theme, variant};
    QString sheet =
        surfaceSheet(c) + buttonSheet(c) + inputSheet(c) + toggleSheet(c) + scrollSheet(c);
    if (theme.font(FontStyle{}).font.bold()) sheet += QStringLiteral("* { font-weight: bold; }\n");
    return sheet;
}

void applyThemedStyle(QWidget* subtreeRoot) {
    if (!subtreeRoot) return;
    const auto theme = themeFor(subtreeRoot);
    const QString sheet = themedStyleSheet(*theme, currentVariant());
    if (subtreeRoot->styleSheet() != sheet) subtreeRoot->setStyleSheet(sheet);
}

void setButtonImportance(QPushButton* button, Importance importance) {
    if (!button) return;
    QVariant value;
    switch (importance) {
        case Importance::Low:
            value = QStringLiteral("low");
            break;
        case Importance::High:
            value = QStringLiteral("high");
            break;
        case Importance::Danger:
            value = QStringLiteral("danger");
            break;
        case Importance::Medium:
            break;
    }
    if (button->property(kImportanceProperty) == value) return;
    button->setProperty(kImportanceProperty, value);
    // Property selectors are matched at polish time only.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

}  // namespace pixhaul::ui
