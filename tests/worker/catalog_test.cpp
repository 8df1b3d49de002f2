/*
 * Pins down the catalog's small rules: which years are offered, how product types are labelled,
 * when a Config is accepted, and how text is trimmed, case-mapped and quoted. The tests are mostly
 * tables of inputs and expected results, with SCOPED_TRACE naming the row that failed. Validation
 * starts from one valid Config and breaks a copy of it per row. The year tests depend on the
 * process time zone, which LocalZone changes and puts back.
 */
#include "worker/base/catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

namespace pixhaul::worker {
namespace {

using Strings = std::vector<std::string>;

// Goes through local time because Years reads the local calendar year. A std::tm counts years from
// 1900 and months from 0, so 2026 and 7 are stored as 126 and 6.
std::chrono::system_clock::time_point localNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies on that day; a fixed 0
    // or 1 could shift the hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TEST(Years, RunFrom2026ToTheLaterOf2027AndNow) {
    struct Case {
        int year;
        Strings want;
    } cases[] = {
        {2024, {"2026", "2027"}},
        {2026, {"2026", "2027"}},
        {2027, {"2026", "2027"}},
        {2028, {"2026", "2027", "2028"}},
        {2031, {"2026", "2027", "2028", "2029", "2030", "2031"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // Noon on 1 July is months away from New Year, so the zone of the machine running the test
        // cannot change the year.
        EXPECT_EQ(Years(localNoon(c.year, 7, 1)), c.want);
    }
}

#ifndef _WIN32
// The year is the calendar year where the user sits, not in UTC.
class LocalZone {
  public:
    explicit LocalZone(const char* tz) {
        // Copied before setenv runs, which may change or free the text that getenv points to.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library reread TZ; not every local-time call is required to do so by itself.
        tzset();
    }
    ~LocalZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Without a value when TZ was not set at all, which differs from TZ set to an empty string;
    // the destructor then unsets it.
    std::optional<std::string> saved_;
};

TEST(Years, FollowLocalTimeAcrossNewYear) {
    // 2030-12-31 12:00 UTC is already 2031 at UTC+14.
    const auto instant = std::chrono::system_clock::from_time_t(1924948800);
    {
        // A POSIX TZ string gives the offset to add to reach UTC, so its sign looks reversed:
        // XYZ-14 is UTC+14, where the instant is 02:00 on 1 January 2031.
        LocalZone zone("XYZ-14");
        EXPECT_EQ(Years(instant).back(), "2031");
    }
    {
        // UTC-11, where the same instant is 01:00 on 31 December 2030. The first zone's scope has
        // ended, so its restore cannot undo this one.
        LocalZone zone("XYZ+11");
        EXPECT_EQ(Years(instant).back(), "2030");
    }
}
#endif

// A key outside the table comes back unchanged: lamps keeps its small letter and an empty key
// gives an empty label.
TEST(ProductTypeLabel, LabelsKnownKeysAndEchoesOthers) {
    const std::pair<std::string, std::string> cases[] = {
        {"luminaires", "Luminaires"}, {"fans", "Fans"}, {"Luminaires", "Luminaires"},
        {"lamps", "lamps"},           {"", ""},
    };
    for (const auto& [key, label] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ProductTypeLabel(key), label);
    }
}

// Format is left at its default, which the first row of the table below shows to be acceptable.
Config validConfig() {
    Config c;
    c.ScanRoot = "/mnt/filespace";
    c.Year = "2026";
    c.ProductType = "luminaires";
    c.Brands = {"tavor_studio"};
    c.Categories = {"renders"};
    c.DestBase = "/home/u/Desktop/pix-hauled";
    return c;
}

// Rows with two faults fix the order of the checks, because the expected text names the one that
// must win. A required text made only of white space counts as missing.
TEST(Validate, ReportsTheFirstProblemInOrder) {
    struct Case {
        const char* name;
        std::function<void(Config&)> change;
        const char* want;  // empty: valid
    } cases[] = {
        {"valid", [](Config&) {}, ""},
        {"scan root and year blank",
         [](Config& c) {
             c.ScanRoot = " \t";
             c.Year = "";
         },
         "ScanRoot is required"},
        {"year only spaces", [](Config& c) { c.Year = "   "; }, "Year is required"},
        {"product type and dest blank",
         [](Config& c) {
             c.ProductType = " ";
             c.DestBase = "";
         },
         "ProductType is required"},
        {"dest blank, brands empty",
         [](Config& c) {
             c.DestBase = "\n";
             c.Brands.clear();
         },
         "DestBase is required"},
        {"brands and categories empty",
         [](Config& c) {
             c.Brands.clear();
             c.Categories.clear();
         },
         "at least one brand is required"},
        {"categories empty, format bad",
         [](Config& c) {
             c.Categories.clear();
             c.Format = "gif";
         },
         "at least one category is required"},
        {"format in capitals",
         [](Config& c) {
             c.Format = "ALL";
             // Not a valid key either, so this row also shows that the format is checked before
             // the category names.
             c.Categories = {"Renders"};
         },
         "unknown format: ALL"},
        {"format keeps its spaces", [](Config& c) { c.Format = " tiff"; }, "unknown format:  tiff"},
        {"empty format means all", [](Config& c) { c.Format = ""; }, ""},
        {"every format key", [](Config& c) { c.Format = "webp"; }, ""},
        {"label instead of key",
         [](Config& c) {
             // The good key passes and the first unknown one is reported, so bogus is not
             // mentioned. Keys are case-sensitive.
             c.Categories = {"renders", "Renders", "bogus"};
         },
         "unknown category: Renders"},
        {"ppid only", [](Config& c) { c.Categories = {"ppid_images"}; }, ""},
        {"every category",
         [](Config& c) {
             c.Categories = {"app_shot", "renders", "light_expression", "photography",
                             "ppid_images"};
         },
         ""},
        {"product type outside the table", [](Config& c) { c.ProductType = "lamps"; }, ""},
        {"brands, prefix and flags unchecked",
         [](Config& c) {
             // The brand list must not be empty, but the names in it are not looked up.
             c.Brands = {"no such brand"};
             c.SkuPrefix = "../..";
             c.CreateAdditional = c.Published = c.FlattenOutput = true;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config config = validConfig();
        c.change(config);
        EXPECT_EQ(validate(config).text(), c.want);
    }
}

// Space inside the text stays. Characters are matched whole, so a lone \xC2, the first byte of a
// no-break space in UTF-8, is kept. A literal is split where the next letter would otherwise be
// read as part of the hex escape.
TEST(TrimSpace, StripsAsciiAndUnicodeSpaceAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"  TQ318 ", "TQ318"},
        {"\t\r\n\v\fx y\n", "x y"},
        {"\xC2\xA0tq\xE3\x80\x80", "tq"},  // no-break space, ideographic space
        {"\xE2\x80\x83"
         "a\xE2\x80\xAF",
         "a"},  // em space, narrow no-break space
        {"   ", ""},
        {"", ""},
        {"\xC2", "\xC2"},  // a broken byte is text, not space
        {" \xC3\xA9 ", "\xC3\xA9"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(trimSpace(in), want);
    }
}

// One fixed offset would not cover these pairs: Ä and ä are 0x20 apart, Ł and ł are 1 apart, Ё and
// ё are 0x50 apart.
TEST(LetterCase, MapsAsciiAndCommonScriptsBothWays) {
    struct Case {
        std::string upper, lower;
    } cases[] = {
        {"TQ318_FRONT.TIF", "tq318_front.tif"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x89", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA9"},  // ÄÖÜÉ
        {"\xC5\x81\xC3\x93"
         "D\xC5\xB9",
         "\xC5\x82\xC3\xB3"
         "d\xC5\xBA"},                             // ŁÓDŹ
        {"\xC5\xB8", "\xC3\xBF"},                  // Ÿ ÿ
        {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},  // ΣΟ
        {"\xD0\x9B\xD0\x81", "\xD0\xBB\xD1\x91"},  // ЛЁ
        {"123_-.", "123_-."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        EXPECT_EQ(toLowerText(c.upper), c.lower);
        EXPECT_EQ(toUpperText(c.lower), c.upper);
    }
    // Characters without a simple pair, and broken bytes, stay as they are.
    EXPECT_EQ(toLowerText("\xC3\x97\xC3\x9F\xE6\x97\xA5"), "\xC3\x97\xC3\x9F\xE6\x97\xA5");
    EXPECT_EQ(toUpperText("a\xFF\xC3"), "A\xFF\xC3");
    // The ASCII variant changes B but lets the two bytes of Ä through.
    EXPECT_EQ(toLowerAscii("\xC3\x84"
                           "Bc"),
              "\xC3\x84"
              "bc");
}

TEST(QuoteText, EscapesWhatAReaderCannotSee) {
    const std::pair<std::string, std::string> cases[] = {
        {"zz", R"("zz")"},
        {"", R"("")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"a\tb\nc\x01", R"("a\u{0009}b\u{000A}c\u{0001}")"},
        {"tq\xC3\xA9", "\"tq\xC3\xA9\""},
        {"a\xC2\xA0"
         "b",
         R"("a\u{00A0}b")"},
        {"a\xE2\x80\x8B", R"("a\u{200B}")"},
        {"\xFF"
         "x",
         R"("\xFFx")"},
        {"rtl\u202Egpj.tif", R"("rtl\u{202E}gpj.tif")"},
        {"\u2067a\u2069", R"("\u{2067}a\u{2069}")"},
        {"a\u2028b\u2029", R"("a\u{2028}b\u{2029}")"},
        {"tag\U000E0041", R"("tag\u{E0041}")"},
        {"arabic\u061Cmark", R"("arabic\u{061C}mark")"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(quoteText(in), want);
    }
}

}  // namespace
}  // namespace pixhaul::worker
