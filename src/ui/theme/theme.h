// The look of the program: colour names, fonts, icons and sizes answered by a theme.
//
// `appTheme` answers every lookup for the whole application; an `overrideTheme` re-maps a few
// colour names, sizes or the bold flag for one widget subtree (attach it with
// setThemeOverride). Anything neither knows is answered by `DefaultTheme`, our own fallback
// in the spirit of a toolkit's built-in theme.
//
// Custom widgets hold colour *names* and resolve them at paint time with themeColor(this,
// name); they repaint by themselves when the variant changes (every widget gets update()).
// Widgets that must do more than repaint connect to ThemeNotifier::instance()->themeChanged,
// or, when they keep a font or a size taken from the theme, call followTheme.
// Standard widgets (QPushButton, QComboBox, QCheckBox, QRadioButton, QLineEdit, scroll bars,
// QListView) follow a style sheet generated from the theme of their subtree: the application
// sheet from the installed theme, plus one sheet on each override root; both are rebuilt
// when the variant changes.
//
// Button importance: set the dynamic property kImportanceProperty ("importance") on a
// QPushButton to "low", "high" or "danger" (absent or anything else: medium). Use
// setButtonImportance(), which also re-polishes the button so the change shows at once.
//
// Variant: the system's colour scheme where Qt reports it (Qt 6.5 on), else the system's
// apps setting where there is one (Windows' "apps: dark", system_scheme.h), else dark when
// the system palette's window colour is dark; re-read when any of them changes.
// setVariantOverride() forces
// one (tests, screenshots); the environment variable PIXHAUL_VARIANT=dark|light, read by
// installAppTheme, does the same.
//
// Style sheets reach child windows too: parent a pop-up or dialog to the window, not to a
// widget under an override, or it inherits that override's sheet (theme lookups themselves
// stop at a window boundary).
//
// Thread-safety: Theme::color, size and font, installedTheme(), textSize() and
// currentVariant() only read fixed data (the installed-theme pointer is guarded by a mutex)
// and may be called from any thread. Everything that takes a QWidget, icon(), installing
// themes, overrides, style sheets and setting the variant are UI-thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QApplication;
class QPushButton;
class QWidget;

namespace pixhaul::ui {

enum class Variant { Light, Dark };

// What kind of text is asked for. tabWidth and underline never change the font.
struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool monospace = false;
    bool symbol = false;
    int tabWidth = 4;
    bool underline = false;
};

// A font as a theme hands it out: the name of the resource it comes from (for the embedded
// fonts "SpaceGrotesk-Regular.ttf" / "SpaceGrotesk-Bold.ttf"; for fallbacks "default-regular",
// "default-bold", "default-italic", "default-bold-italic", "default-monospace",
// "default-symbol") and a QFont that draws it. The QFont carries no meaningful size: callers
// set it (themeFont sets the "text" size).
struct FontResource {
    QString name;
    QFont font;
};

class Theme {
  public:
    virtual ~Theme() = default;
    virtual QColor color(const QString& name, Variant variant) const = 0;
    virtual FontResource font(FontStyle style) const = 0;
    virtual QIcon icon(const QString& name) const = 0;  // null QIcon for an unknown name
    virtual float size(const QString& name) const = 0;  // 0 for an unknown name
};

// Our stand-in for the toolkit's built-in theme: the 27 standard colour names, the usual
// size names ("text" 14, "padding" 6, "innerPadding" 8, "inputBorder" 1, "inputRadius" 5,
// "selectionRadius" 3, "scrollBar" 12, "scrollBarSmall" 3, "separatorThickness" 1,
// "inlineIcon" 20, "lineSpacing" 4, "helperText" 11, "captionText" 11, "headingText" 24,
// "subHeadingText" 18, "scrollBarRadius" 3), system fonts, and the icons "info", "folder"
// and "viewRefresh". Unknown colour names give a transparent colour.
class DefaultTheme final : public Theme {
  public:
    QColor color(const QString& name, Variant variant) const override;
    FontResource font(FontStyle style) const override;
    QIcon icon(const QString& name) const override;
    float size(const QString& name) const override;
};

// The program's theme: two 34-name colour tables, five sizes, Space Grotesk for text.
class appTheme final : public Theme {
  public:
    QColor color(const QString& name, Variant variant) const override;
    FontResource font(FontStyle style) const override;
    QIcon icon(const QString& name) const override;
    float size(const QString& name) const override;
};

// Re-maps colour names (once, not transitively) and sizes, and can force bold; everything
// else goes to base(), the theme installed at the time of the call.
class overrideTheme final : public Theme {
  public:
    overrideTheme(std::map<QString, QString> colors = {}, std::map<QString, float> sizes = {},
                  bool bold = false);

    std::shared_ptr<const Theme> base() const;
    QColor color(const QString& name, Variant variant) const override;
    FontResource font(FontStyle style) const override;
    QIcon icon(const QString& name) const override;
    float size(const QString& name) const override;

    const std::map<QString, QString> colors;
    const std::map<QString, float> sizes;
    const bool bold;
};

// Presets; each call builds a fresh override.
std::shared_ptr<const overrideTheme> fieldTheme();       // single-line form fields
std::shared_ptr<const overrideTheme> entryTheme();       // the SKU family entry
std::shared_ptr<const overrideTheme> dangerSoftTheme();  // soft danger buttons
std::shared_ptr<const overrideTheme> boldTheme();        // bold text, nothing else

// The theme in the application's settings. Starts as appTheme; installAppTheme sets it again.
std::shared_ptr<const Theme> installedTheme();
void setInstalledTheme(std::shared_ptr<const Theme> theme);  // also restyles, UI thread

// Registers the embedded fonts, installs appTheme, sets the application font and style
// sheet, turns tooltips off, starts following the system variant and reads PIXHAUL_VARIANT.
void installAppTheme(QApplication& app);

// Registers the embedded fonts once (installAppTheme calls it); false when they are missing.
bool registerEmbeddedFonts();

// Attaches an override to a subtree (nullptr removes it) and gives the subtree's standard
// widgets their own style sheet. The widget keeps the override alive.
void setThemeOverride(QWidget* root, std::shared_ptr<const overrideTheme> theme);
// The override attached to this very widget, or nullptr.
std::shared_ptr<const overrideTheme> themeOverrideOf(const QWidget* widget);
// The theme answering lookups for a widget: the nearest ancestor's (or its own) override,
// else the installed theme. nullptr widget: the installed theme.
std::shared_ptr<const Theme> themeFor(const QWidget* widget);

QColor themeColor(const QWidget* widget, const QString& name);  // in currentVariant()
float themeSize(const QWidget* widget, const QString& name);
QFont themeFont(const QWidget* widget, FontStyle style = {});  // pixel size = "text" size
QIcon themeIcon(const QWidget* widget, const QString& name);
float textSize();  // the installed theme's "text" size

// The variant in force: the forced one when set, else the system's.
Variant currentVariant();
// Forces a variant (nullopt: follow the system again); restyles and repaints live.
void setVariantOverride(std::optional<Variant> variant);

// Regenerates the application sheet and every override root's sheet, then repaints every
// widget and emits themeChanged. Called on variant or palette change; UI thread.
void refreshTheme();

// (Re)builds the style sheet of one override root from themeFor(root). setThemeOverride
// calls it; call it yourself only after reparenting a root under another override.
void applyThemedStyle(QWidget* subtreeRoot);
// The style sheet text for a theme and variant (exposed for tests).
QString themedStyleSheet(const Theme& theme, Variant variant);

// An embedded picture the style sheets use (":/glyphs/<variant>/<name>.svg", or .png where
// the build has no Qt Svg) and the colour name of the program's theme it is drawn in.
struct ThemeGlyph {
    QString resource;
    QString colorName;
};
std::vector<ThemeGlyph> themeGlyphs(Variant variant);

inline constexpr const char* kImportanceProperty = "importance";
enum class Importance { Medium, Low, High, Danger };
void setButtonImportance(QPushButton* button, Importance importance);

// Runs `refresh` whenever the installed theme or the variant changes, and whenever `widget`
// gets another parent (another override may then answer its look-ups), for as long as the
// widget lives. UI thread.
void followTheme(QWidget* widget, std::function<void()> refresh);

// Emits themeChanged after every restyle (variant change, installed theme change).
class ThemeNotifier : public QObject {
    Q_OBJECT
  public:
    static ThemeNotifier* instance();
  signals:
    void themeChanged();

  private:
    ThemeNotifier() = default;
};

}  // namespace pixhaul::ui
