/*
 * Turns compile-time rows of names and values into hash tables: light colours, dark colours and
 * sizes, once for the program's own look and once for the fallback look. A colour accessor reads
 * one half of a static pair that the first call fills through buildColors() and rgba(); a size
 * accessor does the same with a single table from buildSizes(). The two looks stay separate here:
 * no fallback value is copied into the program's tables, so a name missing from a table is simply
 * absent from it.
 */
#include "ui/theme/theme_tables.h"

#include <utility>

namespace pixhaul::ui::tables {

// Alpha is the lowest byte, unlike in a QRgb, which keeps it in the highest, so these values
// cannot go through QColor::fromRgba(). For example, 0x2F55D42E gives red 47, green 85, blue 212
// and alpha 46, about 18% opaque.
QColor rgba(quint32 v) {
    return QColor(int((v >> 24) & 0xff), int((v >> 16) & 0xff), int((v >> 8) & 0xff),
                  int(v & 0xff));
}

namespace {

// Both looks share one row, so a name cannot end up in the light table and be missing from the
// dark one. Names must stay within Latin-1, because buildColors() converts them with fromLatin1().
struct ColorRow {
    const char* name;
    quint32 light;
    quint32 dark;
};

// The program's 34 colour names: the 27 standard ones, then its own seven. Every text colour
// (foreground, muted, faint, placeholder, danger, error, primary, and the texts on buttons in
// each of their states) keeps at least 4.5:1 against the surfaces it is drawn on, and the
// input border and the status dot 3:1, in both looks; "disabled" alone is paler, so a
// placeholder never looks like a disabled field (theme_test checks the ratios). The dark
// accent is light enough that the thin strokes of dark text on it still read clearly.
constexpr ColorRow kAppColors[] = {
    {"background", 0xFFFFFFFF, 0x171A20FF},
    {"headerBackground", 0xF6F7F9FF, 0x1C2027FF},
    {"menuBackground", 0xFFFFFFFF, 0x171A20FF},
    {"overlayBackground", 0xFFFFFFFF, 0x171A20FF},
    {"inputBackground", 0xF1F3F6FF, 0x232831FF},
    {"inputBorder", 0x858D9AFF, 0x737C8BFF},
    {"button", 0xF1F3F6FF, 0x232831FF},
    {"disabledButton", 0xF6F7F9FF, 0x1C2027FF},
    {"foreground", 0x171A20FF, 0xE7EAF0FF},
    {"disabled", 0xA3AAB6FF, 0x5B6371FF},
    {"placeholder", 0x5F6775FF, 0x9AA3B1FF},
    {"primary", 0x2F55D4FF, 0x86A0F7FF},
    {"foregroundOnPrimary", 0xFFFFFFFF, 0x0F1115FF},
    {"focus", 0x2F55D42E, 0x86A0F740},
    {"hover", 0x171A200F, 0xFFFFFF10},
    {"pressed", 0x171A201F, 0xFFFFFF1E},
    {"selection", 0xE4EAFBFF, 0x232C47FF},
    {"separator", 0xDDE1E8FF, 0x2D333DFF},
    {"scrollBar", 0x171A2055, 0xFFFFFF40},
    {"shadow", 0x171A2026, 0x00000073},
    {"success", 0x1F9D55FF, 0x3CC37AFF},
    {"foregroundOnSuccess", 0xFFFFFFFF, 0x0F1115FF},
    {"error", 0xB42F26FF, 0xF47A70FF},
    {"foregroundOnError", 0xFFFFFFFF, 0x0F1115FF},
    {"warning", 0xB87A10FF, 0xE0A43EFF},
    {"foregroundOnWarning", 0xFFFFFFFF, 0x0F1115FF},
    {"hyperlink", 0x2F55D4FF, 0x86A0F7FF},
    {"pixhaul-muted", 0x545C6AFF, 0xA3ACBAFF},
    {"pixhaul-faint", 0x616977FF, 0x9099A7FF},
    {"pixhaul-bar", 0xF6F7F9FF, 0x1C2027FF},
    {"pixhaul-field", 0xF1F3F6FF, 0x232831FF},
    {"pixhaul-line", 0xDDE1E8FF, 0x2D333DFF},
    {"pixhaul-danger", 0xB42F26FF, 0xF47A70FF},
    {"pixhaul-danger-soft", 0xFBE9E7FF, 0x3A2224FF},
};

// Fallback values for the 27 standard names: a neutral grey-and-blue look.
constexpr ColorRow kDefaultColors[] = {
    {"background", 0xFFFFFFFF, 0x17171BFF},
    {"headerBackground", 0xF9F9F9FF, 0x1B1B1FFF},
    {"menuBackground", 0xF5F5F5FF, 0x28292EFF},
    {"overlayBackground", 0xFFFFFFFF, 0x18191DFF},
    {"inputBackground", 0xF3F3F3FF, 0x20202AFF},
    {"inputBorder", 0xE3E3E3FF, 0x393A3FFF},
    {"button", 0xF5F5F5FF, 0x282829FF},
    {"disabledButton", 0xE5E5E5FF, 0x39393AFF},
    {"foreground", 0x1D1D1DFF, 0xF3F3F3FF},
    {"disabled", 0xABABABFF, 0x39393AFF},
    {"placeholder", 0x888888FF, 0xB2B2B2FF},
    {"primary", 0x2979FFFF, 0x2979FFFF},
    {"foregroundOnPrimary", 0xFFFFFFFF, 0x17171BFF},
    {"focus", 0x2979FF7F, 0x2979FF7F},
    {"hover", 0x0000000F, 0xFFFFFF0F},
    {"pressed", 0x00000019, 0xFFFFFF66},
    {"selection", 0x2979FF3F, 0x2979FF3F},
    {"separator", 0xE3E3E3FF, 0x000000FF},
    {"scrollBar", 0x00000099, 0xFFFFFF99},
    {"shadow", 0x00000033, 0x00000066},
    {"success", 0x43F436FF, 0x43F436FF},
    {"foregroundOnSuccess", 0x000000FF, 0x000000FF},
    {"error", 0xF44336FF, 0xF44336FF},
    {"foregroundOnError", 0xFFFFFFFF, 0xFFFFFFFF},
    {"warning", 0xFF9800FF, 0xFF9800FF},
    {"foregroundOnWarning", 0x000000FF, 0x000000FF},
    {"hyperlink", 0x2979FFFF, 0x2979FFFF},
};

// One value serves both looks. Sizes live apart from colours, so "inputBorder" and "scrollBar" can
// name a colour there and a thickness here.
struct SizeRow {
    const char* name;
    float value;
};

// Names only the sizes listed here; "innerPadding", which RunStatusText reads, has a row in
// kDefaultSizes alone.
constexpr SizeRow kAppSizes[] = {
    {"text", 14}, {"padding", 4}, {"helperText", 12}, {"inputRadius", 8}, {"selectionRadius", 4},
};

// Holds every name of kAppSizes too, often with another value: "inputRadius" is 5 here and 8
// there.
constexpr SizeRow kDefaultSizes[] = {
    {"text", 14},       {"padding", 6},        {"innerPadding", 8},    {"lineSpacing", 4},
    {"inlineIcon", 20}, {"inputBorder", 1},    {"inputRadius", 5},     {"selectionRadius", 3},
    {"scrollBar", 12},  {"scrollBarSmall", 3}, {"scrollBarRadius", 3}, {"separatorThickness", 1},
    {"helperText", 11}, {"captionText", 11},   {"headingText", 24},    {"subHeadingText", 18},
};

// N is deduced from the array, so a new row needs no count updated. The light table must come
// first in the pair, since appLight() and defaultLight() return `first`.
template <std::size_t N>
std::pair<ColorTable, ColorTable> buildColors(const ColorRow (&rows)[N]) {
    ColorTable light, dark;
    // insert() replaces an existing key, so if a name were listed twice the later row would win
    // without any warning.
    for (const ColorRow& row : rows) {
        light.insert(QString::fromLatin1(row.name), rgba(row.light));
        dark.insert(QString::fromLatin1(row.name), rgba(row.dark));
    }
    return {std::move(light), std::move(dark)};
}

template <std::size_t N>
SizeTable buildSizes(const SizeRow (&rows)[N]) {
    SizeTable table;
    for (const SizeRow& row : rows) table.insert(QString::fromLatin1(row.name), row.value);
    return table;
}

// Both looks are built together: the first request for either one pays for both.
const std::pair<ColorTable, ColorTable>& appColors() {
    static const auto tables = buildColors(kAppColors);
    return tables;
}

// These tables have no "pixhaul-" names; QHash::value() for one of them yields a
// default-constructed, invalid QColor.
const std::pair<ColorTable, ColorTable>& defaultColors() {
    static const auto tables = buildColors(kDefaultColors);
    return tables;
}

}  // namespace

// The references point into the statics, so callers may keep them while the program runs without
// copying a table.
const ColorTable& appLight() { return appColors().first; }
const ColorTable& appDark() { return appColors().second; }
const ColorTable& defaultLight() { return defaultColors().first; }
const ColorTable& defaultDark() { return defaultColors().second; }

const SizeTable& appSizes() {
    static const SizeTable table = buildSizes(kAppSizes);
    return table;
}

const SizeTable& defaultSizes() {
    static const SizeTable table = buildSizes(kDefaultSizes);
    return table;
}

}  // namespace pixhaul::ui::tables
