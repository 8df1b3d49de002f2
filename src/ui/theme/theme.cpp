// appTheme, DefaultTheme, overrideTheme and the theme installed in the application.
#include "ui/theme/theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <mutex>
#include <utility>

#include "ui/theme/theme_tables.h"
#include "worker/base/mutex.h"

// Resource initialisers live in the global namespace; calling them also keeps the linker
// from dropping the resource objects out of the static library.
static void initThemeResources() {
    Q_INIT_RESOURCE(theme_icons);
    Q_INIT_RESOURCE(pixhaul_fonts);
}

namespace pixhaul::ui {

namespace {

const QString kRegularFont = QStringLiteral("SpaceGrotesk-Regular.ttf");
const QString kBoldFont = QStringLiteral("SpaceGrotesk-Bold.ttf");
const QString kEmbeddedFamily = QStringLiteral("Space Grotesk");

// Registers the resources once, whichever thread comes first; others wait until that is done. Both
// the icon and the font loading call it before they open a ":/" path.
void ensureResources() {
    static std::once_flag once;
    std::call_once(once, [] { initThemeResources(); });
}

// Qt tries the families in order; the hint guides its substitute when none of them is installed.
QFont familyFont(const QStringList& families, QFont::StyleHint hint) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    return font;
}

// The theme is never null: the slot starts with an appTheme, and setInstalledTheme replaces a null
// before storing it.
struct InstalledSlot {
    worker::Mutex mu;
    std::shared_ptr<const Theme> theme GUARDED_BY(mu) = std::make_shared<appTheme>();
};

// Built on first use, which C++ makes thread-safe, so the order in which static objects start up
// does not matter.
InstalledSlot& installedSlot() {
    static InstalledSlot slot;
    return slot;
}

}  // namespace

// ---- DefaultTheme ----

QColor DefaultTheme::color(const QString& name, Variant variant) const {
    const auto& table = variant == Variant::Dark ? tables::defaultDark() : tables::defaultLight();
    // A name missing from the table gives fully transparent black, which is still a valid QColor.
    return table.value(name, QColor(0, 0, 0, 0));
}

// Monospace is tested first, then symbol, and both ignore bold and italic. A style with monospace
// and bold set therefore gets the plain monospace font.
FontResource DefaultTheme::font(FontStyle style) const {
    static const QStringList sans = {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                     QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")};
    static const QStringList mono = {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                                     QStringLiteral("Noto Sans Mono"),
                                     QStringLiteral("Courier New")};
    if (style.monospace) {
        QFont font = familyFont(mono, QFont::TypeWriter);
        font.setFixedPitch(true);
        return {QStringLiteral("default-monospace"), font};
    }
    QFont font = familyFont(sans, QFont::SansSerif);
    if (style.symbol) return {QStringLiteral("default-symbol"), font};
    font.setBold(style.bold);
    font.setItalic(style.italic);
    if (style.bold) {
        return {
            style.italic ? QStringLiteral("default-bold-italic") : QStringLiteral("default-bold"),
            font};
    }
    return {style.italic ? QStringLiteral("default-italic") : QStringLiteral("default-regular"),
            font};
}

namespace {

QIcon loadIcon(const QString& name) {
    ensureResources();
#ifdef PIXHAUL_ICON_SIDES
    // Rendered at build time, one picture per side the window draws.
    QIcon icon;
    // Each side adds one file to the same icon, so Qt can pick the nearest size: "info" at side 16
    // would come from ":/icons/info-16.png".
    for (int side : {PIXHAUL_ICON_SIDES}) {
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(side), QSize(side, side));
    }
    return icon;
#else
    // The suffix is joined to the path by literal concatenation, so the macro must expand to a
    // string literal.
    return QIcon(QStringLiteral(":/icons/%1" PIXHAUL_PICTURE_SUFFIX).arg(name));
#endif
}

}  // namespace

QIcon DefaultTheme::icon(const QString& name) const {
    static const QStringList known = {QStringLiteral("info"), QStringLiteral("folder"),
                                      QStringLiteral("viewRefresh")};
    // An unlisted name returns a null icon and never enters the cache.
    if (!known.contains(name)) return {};
    // Loaded once: a new icon reads and parses its picture again on every paint.
    static QHash<QString, QIcon> loaded;  // UI thread only, like icon()
    // The cache is static, so it outlives the temporary DefaultTheme objects that appTheme::icon
    // creates for each call.
    auto found = loaded.find(name);
    if (found == loaded.end()) found = loaded.insert(name, loadIcon(name));
    return *found;
}

float DefaultTheme::size(const QString& name) const {
    // An unknown size name gives 0.
    return tables::defaultSizes().value(name, 0.0f);
}

// ---- appTheme ----

QColor appTheme::color(const QString& name, Variant variant) const {
    // Searched by iterator so that a missing name can be told from a stored colour; a missing one
    // goes on to the default theme in the same variant.
    const auto& table = variant == Variant::Dark ? tables::appDark() : tables::appLight();
    const auto found = table.constFind(name);
    if (found != table.constEnd()) return *found;
    return DefaultTheme().color(name, variant);
}

// Symbol and monospace styles come from the default theme. The embedded family is found once
// registerEmbeddedFonts has loaded it; if it is absent, Qt substitutes a font guided by the
// sans-serif hint.
FontResource appTheme::font(FontStyle style) const {
    if (style.symbol || style.monospace) return DefaultTheme().font(style);
    QFont font(kEmbeddedFamily);
    font.setStyleHint(QFont::SansSerif);
    // There is no italic face; italic is deliberately not set so Qt does not slant the glyphs.
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    return {style.bold ? kBoldFont : kRegularFont, font};
}

QIcon appTheme::icon(const QString& name) const { return DefaultTheme().icon(name); }

float appTheme::size(const QString& name) const {
    const auto& table = tables::appSizes();
    const auto found = table.constFind(name);
    if (found != table.constEnd()) return *found;
    return DefaultTheme().size(name);
}

// ---- overrideTheme ----

overrideTheme::overrideTheme(std::map<QString, QString> colors, std::map<QString, float> sizes,
                             bool bold)
    : colors(std::move(colors)), sizes(std::move(sizes)), bold(bold) {}

// Asked afresh on each lookup, so an override made earlier follows a theme installed later. An
// overrideTheme must not be installed itself: base() would return it, and its lookups would call
// themselves without end.
std::shared_ptr<const Theme> overrideTheme::base() const { return installedTheme(); }

// The map replaces the name, not the colour, so the installed theme still chooses by variant. The
// replacement is not looked up in the map again.
QColor overrideTheme::color(const QString& name, Variant variant) const {
    const auto mapped = colors.find(name);
    return base()->color(mapped != colors.end() ? mapped->second : name, variant);
}

FontResource overrideTheme::font(FontStyle style) const {
    // Bold can only be added: with the flag off, the requested style passes through unchanged.
    if (bold) style.bold = true;
    return base()->font(style);
}

QIcon overrideTheme::icon(const QString& name) const { return base()->icon(name); }

float overrideTheme::size(const QString& name) const {
    const auto found = sizes.find(name);
    // Unlike colours, a size override is the final number and does not depend on the installed
    // theme.
    return found != sizes.end() ? found->second : base()->size(name);
}

std::shared_ptr<const overrideTheme> fieldTheme() {
    // The border keeps the theme's own input border: a hairline colour would fall below the
    // contrast a field's outline needs to be seen.
    return std::make_shared<overrideTheme>(
        std::map<QString, QString>{},
        std::map<QString, float>{{QStringLiteral("innerPadding"), 14.0f}});
}

// Inputs take the installed theme's "background" colour, and the padding is 10 where fieldTheme
// has 14.
std::shared_ptr<const overrideTheme> entryTheme() {
    return std::make_shared<overrideTheme>(
        std::map<QString, QString>{
            {QStringLiteral("inputBackground"), QStringLiteral("background")}},
        std::map<QString, float>{{QStringLiteral("innerPadding"), 10.0f}});
}

// The two names are remapped as a pair, so that what is drawn on the soft colour changes along
// with it.
std::shared_ptr<const overrideTheme> dangerSoftTheme() {
    return std::make_shared<overrideTheme>(std::map<QString, QString>{
        {QStringLiteral("error"), QStringLiteral("pixhaul-danger-soft")},
        {QStringLiteral("foregroundOnError"), QStringLiteral("pixhaul-danger")}});
}

std::shared_ptr<const overrideTheme> boldTheme() {
    return std::make_shared<overrideTheme>(std::map<QString, QString>{}, std::map<QString, float>{},
                                           true);
}

// ---- installed theme ----

std::shared_ptr<const Theme> installedTheme() {
    InstalledSlot& slot = installedSlot();
    // The pointer is copied under the lock. The caller's copy then keeps that theme alive even if
    // another is installed meanwhile.
    worker::MutexLock lock(slot.mu);
    return slot.theme;
}

void setInstalledTheme(std::shared_ptr<const Theme> theme) {
    // Passing null goes back to the app's own theme.
    if (!theme) theme = std::make_shared<appTheme>();
    {
        // This block releases the lock before refreshTheme, so whatever the refresh runs is free
        // to call installedTheme, which takes the same lock.
        InstalledSlot& slot = installedSlot();
        worker::MutexLock lock(slot.mu);
        slot.theme = std::move(theme);
    }
    refreshTheme();
}

float textSize() { return installedTheme()->size(QStringLiteral("text")); }

// Does its work on the first call; later calls return the stored answer, including a failure,
// without trying again.
bool registerEmbeddedFonts() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ensureResources();
        ok = true;
        for (const QString& name : {kRegularFont, kBoldFont}) {
            QFile file(QStringLiteral(":/fonts/") + name);
            // Qt returns a negative id when it cannot use the font data. One bad file makes the
            // result false, but the loop goes on and the other face is still registered.
            if (!file.open(QIODevice::ReadOnly) ||
                QFontDatabase::addApplicationFontFromData(file.readAll()) < 0) {
                qWarning("pix-haul: embedded font %s could not be loaded", qPrintable(name));
                ok = false;
            }
        }
    });
    // Read without a lock: call_once returns only after the first run has finished, and makes its
    // writes visible to each caller.
    return ok;
}

}  // namespace pixhaul::ui
