// The theme: colour tables, overrides, fonts, icons, sizes, and live variant changes reaching
// both custom and standard widgets.
#include "ui/theme/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/eventually.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

// Unpacks 0xRRGGBBAA, with alpha in the lowest byte, unlike Qt's own QRgb, which keeps alpha in
// the highest. 0x2F55D42E gives red 47, green 85, blue 212, alpha 46. Expected values written in
// the #AARRGGBB order would silently compare wrong.
QColor rgba(quint32 v) {
    return QColor(int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

constexpr Variant kVariants[] = {Variant::Light, Variant::Dark};

const char* variantName(Variant v) { return v == Variant::Light ? "light" : "dark"; }

// Gives each test the same start, the app theme installed and the light look forced, so that
// expected colours do not depend on the palette of the machine.
class ThemeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        installAppTheme(*qApp);
        // Comes after the install, because installing takes PIXHAUL_VARIANT into account (see
        // SystemPaletteAndEnvironmentChooseTheVariant). The forced variant then has the last word.
        setVariantOverride(Variant::Light);
    }
    void TearDown() override {
        // The installed theme is shared by the whole process, and a test may have put DefaultTheme
        // there, so a fresh appTheme goes back in.
        setInstalledTheme(std::make_shared<appTheme>());
        // An empty optional lifts the forced variant, and the palette chooses again.
        setVariantOverride(std::nullopt);
    }
};

// A custom widget as the window's own widgets are: it holds a colour name and resolves it
// while painting.
class Swatch : public QWidget {
  public:
    QColor painted;
    // Lets a test wait for the first real paint before it changes the variant.
    int paints = 0;

  protected:
    // Records the colour at paint time, so `painted` changes only when a paint event really
    // arrives after a variant change. A test that reads it proves the repaint as well as the
    // lookup.
    void paintEvent(QPaintEvent*) override {
        painted = themeColor(this, QStringLiteral("pixhaul-bar"));
        ++paints;
        QPainter(this).fillRect(rect(), painted);
    }
};

// Renders the widget offscreen and reads the middle of the picture. The position comes from the
// image's own size, not the widget's, so it stays the middle on a scaled display too. On a button
// without text that pixel is the plain fill.
QColor centrePixel(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(ThemeTest, AppColoursComeFromTheTablesForEachVariant) {
    struct Case {
        const char* name;
        quint32 light, dark;
    };
    // Several rows are translucent on purpose: focus in light has alpha 0x2E, so a table that
    // dropped or forced alpha would fail here and not only in the opaque rows.
    const Case cases[] = {
        {"background", 0xFFFFFFFF, 0x171A20FF},  {"focus", 0x2F55D42E, 0x86A0F740},
        {"hover", 0x171A200F, 0xFFFFFF10},       {"shadow", 0x171A2026, 0x00000073},
        {"hyperlink", 0x2F55D4FF, 0x86A0F7FF},   {"pixhaul-muted", 0x545C6AFF, 0xA3ACBAFF},
        {"pixhaul-bar", 0xF6F7F9FF, 0x1C2027FF}, {"pixhaul-danger-soft", 0xFBE9E7FF, 0x3A2224FF},
    };
    // Asked directly and with the variant passed in, so the light variant forced in SetUp has no
    // part in the answers.
    const appTheme theme;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(theme.color(QString::fromLatin1(c.name), Variant::Light), rgba(c.light));
        EXPECT_EQ(theme.color(QString::fromLatin1(c.name), Variant::Dark), rgba(c.dark));
    }
}

TEST_F(ThemeTest, UnknownColourNameIsAnsweredByTheDefaultThemeForTheSameVariant) {
    const appTheme app;
    const DefaultTheme fallback;
    for (Variant v : kVariants) {
        SCOPED_TRACE(variantName(v));
        // "Background" differs from a known name by its capital only: lookups are case-sensitive,
        // so it has to take the same fallback path as plain nonsense.
        for (const char* name : {"nonsense", "Background", "pixhaul-unknown"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(app.color(QString::fromLatin1(name), v),
                      fallback.color(QString::fromLatin1(name), v));
        }
    }
    // Every one of the default theme's own names differs between variants somewhere, so the
    // variant really is passed on.
    EXPECT_NE(fallback.color(QStringLiteral("background"), Variant::Light),
              fallback.color(QStringLiteral("background"), Variant::Dark));
}

TEST_F(ThemeTest, NamesSharingAColourAgreeInBothVariants) {
    const appTheme theme;
    const QStringList groups[] = {
        {QStringLiteral("pixhaul-danger"), QStringLiteral("error")},
        {QStringLiteral("pixhaul-line"), QStringLiteral("separator")},
    };
    for (Variant v : kVariants) {
        for (const QStringList& group : groups) {
            for (const QString& name : group) {
                SCOPED_TRACE(qPrintable(name + QLatin1Char(' ') + QLatin1String(variantName(v))));
                // Compares with the group's first name instead of a fixed value, so a colour may
                // be changed in the table as long as its whole group changes with it.
                EXPECT_EQ(theme.color(name, v), theme.color(group.first(), v));
            }
        }
    }
}

// WCAG 2.1 relative luminance and contrast ratio of two opaque colours.
double luminance(const QColor& c) {
    // Undoes the sRGB curve, since the weights below apply to linear light. The curve is a
    // straight line near black and a power above it: a channel of 0.5 becomes about 0.214, not
    // 0.5.
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter and the result
// runs from 1 (equal) to 21 (white on black, 1.05 / 0.05). Alpha is not looked at, so translucent
// surfaces must be blended with over() first.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent state colour (hover) laid over an opaque surface.
QColor over(const QColor& base, const QColor& overlay) {
    // Each channel is the overlay's share plus what shows through of the base. Light hover (red
    // 23, alpha 15 of 255) on white gives 23 * 0.059 + 255 * 0.941, about 241. The result is
    // opaque, as contrast() needs.
    const double a = overlay.alphaF();
    return QColor::fromRgbF(float(overlay.redF() * a + base.redF() * (1 - a)),
                            float(overlay.greenF() * a + base.greenF() * (1 - a)),
                            float(overlay.blueF() * a + base.blueF() * (1 - a)));
}

TEST_F(ThemeTest, TextsPlaceholdersAndFieldBordersMeetWcagAaInBothLooks) {
    // Each colour against every surface it is drawn on, in each state of the surface: texts
    // and placeholders 4.5:1, field borders and status shapes 3:1 (WCAG 2.1 AA).
    struct Case {
        const char* fg;
        // A surface is a colour name, optionally with "hover:" or "pressed:" before it, which asks
        // for that state colour to be laid over it.
        std::vector<const char*> surfaces;
        double least;
    };
    const std::vector<const char*> page{"background", "headerBackground", "pixhaul-bar",
                                        "overlayBackground"};
    const std::vector<const char*> filled{"pixhaul-field", "inputBackground", "selection"};
    // The union of both lists, for texts that may stand on a page or inside a filled control. A
    // surface added to either list is then checked for all of those texts.
    std::vector<const char*> everywhere = page;
    everywhere.insert(everywhere.end(), filled.begin(), filled.end());
    const Case cases[] = {
        {"foreground", everywhere, 4.5},
        {"pixhaul-muted", everywhere, 4.5},
        {"pixhaul-faint", everywhere, 4.5},
        {"placeholder", {"inputBackground", "background", "hover:inputBackground"}, 4.5},
        {"pixhaul-danger",
         {"background", "pixhaul-bar", "pixhaul-danger-soft", "hover:pixhaul-danger-soft"},
         4.5},
        {"primary", page, 4.5},
        {"foregroundOnPrimary", {"primary", "hover:primary", "pressed:primary"}, 4.5},
        {"foreground", {"button", "hover:button", "pressed:button"}, 4.5},
        {"foregroundOnError", {"error", "hover:error", "pressed:error"}, 4.5},
        // Failure lines in the log and a failed run's status.
        {"error", everywhere, 4.5},
        {"hyperlink", page, 4.5},
        // The status dot and the bar: shapes, not text (3:1).
        {"success", {"headerBackground"}, 3.0},
        {"warning", {"headerBackground"}, 3.0},
        {"error", {"headerBackground"}, 3.0},
        {"inputBorder", {"background", "inputBackground"}, 3.0},
    };
    const appTheme theme;
    for (Variant v : kVariants) {
        for (const Case& c : cases) {
            const QColor fg = theme.color(QString::fromLatin1(c.fg), v);
            for (const char* surfaceName : c.surfaces) {
                const QString name = QString::fromLatin1(surfaceName);
                // Takes the part after the last colon: "hover:primary" gives "primary", and a name
                // without a colon comes back whole. The prefix itself is read from `name` below.
                QColor surface = theme.color(name.section(QLatin1Char(':'), -1), v);
                if (name.startsWith(QStringLiteral("hover:")))
                    surface = over(surface, theme.color(QStringLiteral("hover"), v));
                if (name.startsWith(QStringLiteral("pressed:")))
                    surface = over(surface, theme.color(QStringLiteral("pressed"), v));
                SCOPED_TRACE(std::string(variantName(v)) + " " + c.fg + " on " + surfaceName);
                EXPECT_GE(contrast(fg, surface), c.least);
            }
        }
    }
    // "Select brands" and the other placeholders must not look like a disabled field.
    for (Variant v : kVariants) {
        SCOPED_TRACE(variantName(v));
        // The gap is measured in contrast points against the same field background: if the
        // disabled text reaches 3.0, the placeholder must be above 4.5.
        EXPECT_GT(contrast(theme.color(QStringLiteral("placeholder"), v),
                           theme.color(QStringLiteral("inputBackground"), v)),
                  contrast(theme.color(QStringLiteral("disabled"), v),
                           theme.color(QStringLiteral("inputBackground"), v)) +
                      1.5);
    }
}

TEST_F(ThemeTest, PresetOverridesRemapColoursOntoTheInstalledTheme) {
    struct Case {
        const char* preset;
        std::shared_ptr<const overrideTheme> theme;
        const char* name;
        quint32 light, dark;
    };
    // The rows mix names a preset remaps with names it leaves alone. The soft danger look turns
    // "error" into the pale fill and "foregroundOnError" into the strong red, while "primary" must
    // come through as the installed theme has it.
    const Case cases[] = {
        {"dangerSoft", dangerSoftTheme(), "error", 0xFBE9E7FF, 0x3A2224FF},
        {"dangerSoft", dangerSoftTheme(), "foregroundOnError", 0xB42F26FF, 0xF47A70FF},
        {"dangerSoft", dangerSoftTheme(), "primary", 0x2F55D4FF, 0x86A0F7FF},
        {"entry", entryTheme(), "inputBackground", 0xFFFFFFFF, 0x171A20FF},
        {"entry", entryTheme(), "inputBorder", 0x858D9AFF, 0x737C8BFF},
        {"field", fieldTheme(), "inputBackground", 0xF1F3F6FF, 0x232831FF},
        {"field", fieldTheme(), "inputBorder", 0x858D9AFF, 0x737C8BFF},
        {"bold", boldTheme(), "foreground", 0x171A20FF, 0xE7EAF0FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + c.name);
        EXPECT_EQ(c.theme->color(QString::fromLatin1(c.name), Variant::Light), rgba(c.light));
        EXPECT_EQ(c.theme->color(QString::fromLatin1(c.name), Variant::Dark), rgba(c.dark));
    }
}

TEST_F(ThemeTest, OverrideMapsANameOnceAndFindsItsBaseAtEachCall) {
    // Two entries that could be followed one after the other: "a" leads to "error", and "error"
    // leads to "primary". Asking for "a" must stop at the red of "error"; following the map again
    // would give the blue of "primary".
    const overrideTheme chained(
        std::map<QString, QString>{{QStringLiteral("a"), QStringLiteral("error")},
                                   {QStringLiteral("error"), QStringLiteral("primary")}});
    EXPECT_EQ(chained.color(QStringLiteral("a"), Variant::Light), rgba(0xB42F26FF));
    EXPECT_EQ(chained.color(QStringLiteral("error"), Variant::Light), rgba(0x2F55D4FF));

    const auto entry = entryTheme();  // made while appTheme is installed
    // Swaps the base under an override that already exists. An override that kept the theme it was
    // made with would still answer from appTheme below. TearDown puts the app theme back.
    setInstalledTheme(std::make_shared<DefaultTheme>());
    EXPECT_EQ(entry->color(QStringLiteral("inputBackground"), Variant::Dark),
              DefaultTheme().color(QStringLiteral("background"), Variant::Dark));
    EXPECT_EQ(entry->size(QStringLiteral("padding")), 6.0f);
}

TEST_F(ThemeTest, SizesComeFromTheTableThenTheOverrideThenTheDefaults) {
    struct Case {
        const char* where;
        std::shared_ptr<const Theme> theme;
        const char* name;
        float expected;
    };
    const auto app = std::make_shared<appTheme>();
    // The override rows show both paths: the field preset has its own innerPadding (14) but takes
    // padding (4) from the app theme, and the danger preset shows the app's innerPadding (8).
    // "Text" with a capital is unknown and gives 0.
    const Case cases[] = {
        {"app", app, "text", 14},
        {"app", app, "padding", 4},
        {"app", app, "helperText", 12},
        {"app", app, "inputRadius", 8},
        {"app", app, "selectionRadius", 4},
        {"app", app, "innerPadding", 8},
        {"app", app, "Text", 0},
        {"app", app, "inputBorder", 1},
        {"field", fieldTheme(), "innerPadding", 14},
        {"field", fieldTheme(), "padding", 4},
        {"entry", entryTheme(), "innerPadding", 10},
        {"danger", dangerSoftTheme(), "innerPadding", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.name);
        // Exact comparison of floats is fine here, because small whole numbers have an exact float
        // form.
        EXPECT_EQ(c.theme->size(QString::fromLatin1(c.name)), c.expected);
    }
    EXPECT_EQ(textSize(), 14.0f);
}

TEST_F(ThemeTest, FontChoiceFollowsTheStyleFlags) {
    struct Case {
        const char* what;
        std::shared_ptr<const Theme> theme;
        FontStyle style;
        const char* resource;
    };
    const auto app = std::make_shared<appTheme>();
    const auto bold = boldTheme();
    // Monospace and symbol win over bold, also under the bold override, and italic or underline
    // never picks another file. The flags must be named in the order FontStyle declares them, or
    // the initialisers do not compile.
    const Case cases[] = {
        {"regular", app, {}, "SpaceGrotesk-Regular.ttf"},
        {"bold", app, {.bold = true}, "SpaceGrotesk-Bold.ttf"},
        {"italic", app, {.italic = true}, "SpaceGrotesk-Regular.ttf"},
        {"bold italic", app, {.bold = true, .italic = true}, "SpaceGrotesk-Bold.ttf"},
        {"underline", app, {.underline = true}, "SpaceGrotesk-Regular.ttf"},
        {"monospace bold", app, {.bold = true, .monospace = true}, "default-monospace"},
        {"symbol", app, {.symbol = true}, "default-symbol"},
        {"override regular", bold, {}, "SpaceGrotesk-Bold.ttf"},
        {"override italic", bold, {.italic = true}, "SpaceGrotesk-Bold.ttf"},
        {"override monospace", bold, {.monospace = true}, "default-monospace"},
        {"override symbol", bold, {.symbol = true}, "default-symbol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.theme->font(c.style).name, QString::fromLatin1(c.resource));
    }
    // The resource name alone would not show which font is behind it, so the family is compared
    // with the default theme's too.
    EXPECT_EQ(app->font({.monospace = true}).font.family(),
              DefaultTheme().font({.monospace = true}).font.family());
}

TEST_F(ThemeTest, EmbeddedFontsAreTheOnesTextIsDrawnWith) {
    // The checks below need the fonts registered: without them Qt would quietly substitute another
    // family.
    ASSERT_TRUE(registerEmbeddedFonts());
    for (const char* name : {"SpaceGrotesk-Regular.ttf", "SpaceGrotesk-Bold.ttf"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(":/fonts/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The length is given because the signature starts with a zero byte; without it the array
        // would end there and be empty.
        EXPECT_TRUE(file.read(4) == QByteArray("\x00\x01\x00\x00", 4));  // TrueType
    }
    // QFontInfo describes the font Qt really matched, whereas QFont would repeat the requested
    // family even if it were missing. The null widget has no ancestors, so the installed theme
    // answers.
    const QFontInfo regular(themeFont(nullptr, {}));
    EXPECT_EQ(regular.family(), QStringLiteral("Space Grotesk"));
    EXPECT_FALSE(regular.bold());
    EXPECT_EQ(regular.pixelSize(), 14);
    const QFontInfo italic(themeFont(nullptr, {.italic = true}));
    // The italic style uses the regular file, and the font must not be slanted by Qt either.
    EXPECT_FALSE(italic.italic());

    // The parent is declared first, so the child is destroyed first and leaves its parent. The
    // other way round, the parent would delete an object that lives on the stack.
    QWidget outer, inner(&outer);
    setThemeOverride(&outer, boldTheme());
    const QFontInfo bold(themeFont(&inner, {}));
    EXPECT_EQ(bold.family(), QStringLiteral("Space Grotesk"));
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Space Grotesk"));
}

TEST_F(ThemeTest, ThemeIconsAreDrawnAndUnknownNamesGiveNone) {
    for (const char* name : {"info", "folder", "viewRefresh"}) {
        SCOPED_TRACE(name);
        const QIcon icon = appTheme().icon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(24, 24).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += image.pixelColor(x, y).alpha() > 128;
        // The two bounds together tell a line drawing from an empty picture and from a filled
        // square: of 576 pixels, more than 20 and fewer than 288 may be opaque.
        EXPECT_GT(opaque, 20);
        EXPECT_LT(opaque, 24 * 24 / 2);
    }
    EXPECT_TRUE(appTheme().icon(QStringLiteral("nonsense")).isNull());
}

TEST_F(ThemeTest, NearestOverrideAnswersAndWindowsStartAfresh) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    // A child of leaf by ownership but a window by its flag. The search for an override must end
    // at it, so it gets the app's 8 and not the 10 that its parent sees.
    auto* popup = new QWidget(leaf, Qt::Popup);
    const QString name = QStringLiteral("inputBackground");

    // The app theme and the field preset give this name the same light colour, so colour cannot
    // tell them apart. The innerPadding checks can: 8 is the app, 14 the field, 10 the entry.
    EXPECT_EQ(themeColor(leaf, name), rgba(0xF1F3F6FF));
    setThemeOverride(&root, fieldTheme());
    setThemeOverride(middle, entryTheme());
    EXPECT_EQ(themeColor(leaf, name), rgba(0xFFFFFFFF));
    EXPECT_EQ(themeSize(leaf, QStringLiteral("innerPadding")), 10.0f);
    EXPECT_EQ(themeSize(&root, QStringLiteral("innerPadding")), 14.0f);
    EXPECT_EQ(themeSize(popup, QStringLiteral("innerPadding")), 8.0f);

    // A null theme removes the override, and leaf then finds the next one up, the field preset on
    // root.
    setThemeOverride(middle, nullptr);
    EXPECT_EQ(themeSize(leaf, QStringLiteral("innerPadding")), 14.0f);
    // Qt applies a widget's style sheet to its children as well, so one left behind would go on
    // styling the subtree after the override is gone.
    EXPECT_TRUE(middle->styleSheet().isEmpty());
}

// Has no text, so that centrePixel() meets nothing but fill, and no parent: the layout it is added
// to hands it to a widget that will delete it.
QPushButton* plainButton(Importance importance) {
    auto* button = new QPushButton;
    button->setMinimumSize(80, 40);
    button->setFocusPolicy(Qt::NoFocus);  // a focused button is tinted by the focus colour
    setButtonImportance(button, importance);
    return button;
}

TEST_F(ThemeTest, VariantSwitchRepaintsCustomWidgetsAndRestylesStandardOnes) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* swatch = new Swatch;
    swatch->setMinimumSize(80, 40);
    auto* high = plainButton(Importance::High);
    // The soft danger look reaches a button both from an ancestor and on the button itself.
    auto* holder = new QWidget;
    auto* inHolder = plainButton(Importance::Danger);
    (new QVBoxLayout(holder))->addWidget(inHolder);
    setThemeOverride(holder, dangerSoftTheme());
    auto* own = plainButton(Importance::Danger);
    setThemeOverride(own, dangerSoftTheme());
    for (QWidget* w : std::initializer_list<QWidget*>{swatch, high, holder, own})
        layout->addWidget(w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Paints arrive through the event loop. Waiting for the first one makes sure the steps below
    // watch a widget that is already on screen.
    ASSERT_TRUE(eventually([&] { return swatch->paints > 0; }));

    struct Expect {
        Variant variant;
        quint32 bar, primary, softFill;
    };
    // Goes back to light at the end, so a switch that works in one direction only, or a colour
    // kept from the first look, is caught.
    const Expect steps[] = {{Variant::Light, 0xF6F7F9FF, 0x2F55D4FF, 0xFBE9E7FF},
                            {Variant::Dark, 0x1C2027FF, 0x86A0F7FF, 0x3A2224FF},
                            {Variant::Light, 0xF6F7F9FF, 0x2F55D4FF, 0xFBE9E7FF}};
    for (const Expect& step : steps) {
        SCOPED_TRACE(variantName(step.variant));
        setVariantOverride(step.variant);
        EXPECT_EQ(currentVariant(), step.variant);
        // The swatch is not grabbed, since a grab would paint it by itself and hide a missing
        // repaint. Waiting for its own paint event shows that the variant change asked for one.
        EXPECT_TRUE(eventually([&] { return swatch->painted == rgba(step.bar); }));
        EXPECT_EQ(centrePixel(high), rgba(step.primary));
        EXPECT_EQ(centrePixel(inHolder), rgba(step.softFill));
        EXPECT_EQ(centrePixel(own), rgba(step.softFill));
    }

    // The start button turns from high to danger and back while the override stays.
    setButtonImportance(own, Importance::High);
    // The soft danger override does not remap "primary", so a button of high importance keeps the
    // normal blue although the override is still set on it. The light values apply, as the last
    // step left the light look on.
    EXPECT_EQ(centrePixel(own), rgba(0x2F55D4FF));
    setButtonImportance(own, Importance::Danger);
    EXPECT_EQ(centrePixel(own), rgba(0xFBE9E7FF));
}

TEST_F(ThemeTest, SystemPaletteAndEnvironmentChooseTheVariant) {
    // A forced variant would hide the palette, so the one from SetUp is lifted first.
    setVariantOverride(std::nullopt);
    // Kept so that it can be put back. The test counts on it being a light palette, as the second
    // wait expects Light from it.
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    EXPECT_TRUE(eventually([] { return currentVariant() == Variant::Dark; }));
    // The application's style sheet must have been rebuilt too, not only the answer of
    // currentVariant(). HexArgb writes alpha first, so the text looked for is "#ff86a0f7".
    EXPECT_TRUE(qApp->styleSheet().contains(rgba(0x86A0F7FF).name(QColor::HexArgb)));
    QApplication::setPalette(original);
    EXPECT_TRUE(eventually([] { return currentVariant() == Variant::Light; }));

    qputenv("PIXHAUL_VARIANT", "dark");
    installAppTheme(*qApp);
    // Cleared before the check: the variant must have been taken at install time and hold without
    // the variable. Left set, it would also reach the installs of later tests.
    qunsetenv("PIXHAUL_VARIANT");
    EXPECT_EQ(currentVariant(), Variant::Dark);
}

}  // namespace
}  // namespace pixhaul::ui

namespace pixhaul::ui {
namespace {

// The hex colour an embedded one-colour glyph is drawn in: its most opaque pixel, so an SVG
// and a PNG rendered from it answer alike.
QString glyphColour(const QString& resource) {
    const QImage image =
        QIcon(resource).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, so any visible pixel replaces it. Blended edge pixels have a lower
    // alpha and lose to the solid inside of the glyph.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha()) best = pixel;
        }
    }
    // Without a fully opaque pixel, as with a resource that cannot be loaded, the answer is an
    // empty string. That equals no colour name, so the caller's comparison fails instead of
    // passing by chance.
    return best.alpha() == 255 ? best.name() : QString();
}

TEST_F(ThemeTest, StyleSheetGlyphsAreEmbeddedAndDrawnInTheirThemeColour) {
    const appTheme theme;
    for (Variant variant : kVariants) {
        SCOPED_TRACE(variantName(variant));
        const std::vector<ThemeGlyph> glyphs = themeGlyphs(variant);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(glyphs.empty());
        for (const ThemeGlyph& glyph : glyphs) {
            SCOPED_TRACE(glyph.resource.toStdString());
            EXPECT_TRUE(glyph.resource.startsWith(QStringLiteral(":/")));
            EXPECT_EQ(glyphColour(glyph.resource), theme.color(glyph.colorName, variant).name());
            EXPECT_FALSE(QIcon(glyph.resource).pixmap(16, 16).isNull());
        }
        // Every picture the sheet names is one of them: nothing read from or written to disk.
        const QString sheet = themedStyleSheet(theme, variant);
        // Captures what stands between the quotes of url("..."), so the match is a bare path that
        // can be compared with a glyph's resource.
        QRegularExpressionMatchIterator urls =
            QRegularExpression(QStringLiteral("url\\(\"([^\"]*)\"\\)")).globalMatch(sheet);
        int seen = 0;
        while (urls.hasNext()) {
            const QString url = urls.next().captured(1);
            ++seen;
            EXPECT_TRUE(std::any_of(glyphs.begin(), glyphs.end(), [&](const ThemeGlyph& g) {
                return g.resource == url;
            })) << url.toStdString();
        }
        // Guards the loop above: if the sheet wrote its urls in another form, nothing would match
        // and no url would be checked.
        EXPECT_GT(seen, 0);
    }
}

// An opaque pixel close to `colour`.
bool looksLike(const QColor& pixel, const QColor& colour) {
    // Adds up the differences of the three channels, leaving room for antialiasing. Against (47,
    // 85, 212), the pixel (60, 95, 225) is 36 away and passes, while white is 421 away and does
    // not.
    return pixel.alpha() > 128 && std::abs(pixel.red() - colour.red()) +
                                          std::abs(pixel.green() - colour.green()) +
                                          std::abs(pixel.blue() - colour.blue()) <
                                      60;
}

TEST_F(ThemeTest, RadioIndicatorIsRoundAndShowsItsDot) {
    for (Variant variant : kVariants) {
        SCOPED_TRACE(variantName(variant));
        setVariantOverride(variant);
        QWidget window;
        auto* radio = new QRadioButton(QStringLiteral("Newest version"), &window);
        // The dot is drawn only in the checked state, and the centre probe below looks for it.
        radio->setChecked(true);
        window.resize(240, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QStyleOptionButton option;
        // Copies the widget's rectangle and state into the option, from which the style works out
        // where the indicator lies.
        option.initFrom(radio);
        const QRect indicator =
            radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        // The probes are taken at fixed places inside this rectangle, so a tiny or empty one would
        // make them meaningless.
        ASSERT_GE(indicator.width(), 16);
        const QImage image = radio->grab().toImage();
        const QColor border = themeColor(radio, QStringLiteral("primary"));
        // A rounded square still draws its border two pixels in from a corner; a circle
        // leaves the corner empty.
        const QColor corner = image.pixelColor(indicator.topLeft() + QPoint(2, 2));
        EXPECT_FALSE(looksLike(corner, border))
            << "corner " << corner.name(QColor::HexArgb).toStdString();
        // The middle of a checked indicator must be in the primary colour. If the glyph could not
        // be loaded, the plain fill would show here instead.
        const QColor centre = image.pixelColor(indicator.center());
        EXPECT_TRUE(looksLike(centre, border))
            << "the dot glyph is missing: " << centre.name(QColor::HexArgb).toStdString();
    }
}

}  // namespace
}  // namespace pixhaul::ui
