/*
 * Pins down how a render's file name decides whether the file is kept: the name is split, a
 * version token is taken out of its stem, the rest forms a group key, and the highest version in
 * each group wins. Two of the tests read the same table of worked names, one for the key of each
 * name and one for the choice among all of them, so a new row there changes both. The other tests
 * use tables of their own, and each row is traced by its name or input so that a failure points to
 * it. Expected selections are compared as vectors, so their order counts too.
 */
#include "worker/planning/select.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pixhaul::worker {
namespace {

using Strings = std::vector<std::string>;

struct GroupCase {
    const char* name;
    // The stem without its version token, in small letters, then a bar and the image type. Both
    // .tif and .jpg names carry the type's full name here, so TQ318_front_v02.jpg never competes
    // with TQ318_front_v03.tif.
    const char* key;
    // Stays 0 in the rows where found is false.
    std::int64_t version;
    bool found;
};

// The worked example of a category folder: every name with its group and version.
const GroupCase kWorkedExample[] = {
    {"TQ318_front_v01.tif", "tq318_front|tiff", 1, true},
    {"TQ318_front_v03.tif", "tq318_front|tiff", 3, true},
    {"TQ318_front.tif", "tq318_front|tiff", 0, false},
    {"TQ318_front_v02.jpg", "tq318_front|jpeg", 2, true},
    {"TQ318-v02-back.tif", "tq318-back|tiff", 2, true},
    {"v05_TQ318_top.tif", "tq318_top|tiff", 5, true},
    {"TQ318_top_V004.tif", "tq318_top|tiff", 4, true},
    {"TQ318_side_v2.tif", "tq318_side_v2|tiff", 0, false},
    {"TQ318_side_v0002.tif", "tq318_side_v0002|tiff", 0, false},
    {"TQ318_rev02.tif", "tq318_rev02|tiff", 0, false},
    {"TQ318_a_v01_b_v02.tif", "tq318_a_v01_b|tiff", 2, true},
};

// A token that is not well formed stays in the key: TQ318_side_v2.tif and TQ318_side_v0002.tif are
// two groups of their own, not versions 2 of one image.
TEST(GroupKey, WorkedExample) {
    for (const GroupCase& c : kWorkedExample) {
        SCOPED_TRACE(c.name);
        const GroupInfo g = groupKey(c.name);
        EXPECT_EQ(g.key, c.key);
        EXPECT_EQ(g.number, c.version);
        EXPECT_EQ(g.found, c.found);
    }
}

// Eleven names go in and eight come out. Version 3 of the front view drops version 1 and the
// unversioned file, and v05_TQ318_top.tif drops TQ318_top_V004.tif although the token sits at the
// other end of the name.
TEST(SelectLatest, WorkedExample) {
    Strings names;
    for (const GroupCase& c : kWorkedExample) names.push_back(c.name);
    // Listed in byte order: the dash sorts before the underscore, and capital T before small v.
    const Strings want = {
        "TQ318-v02-back.tif", "TQ318_a_v01_b_v02.tif", "TQ318_front_v02.jpg", "TQ318_front_v03.tif",
        "TQ318_rev02.tif",    "TQ318_side_v0002.tif",  "TQ318_side_v2.tif",   "v05_TQ318_top.tif",
    };
    EXPECT_EQ(selectLatest(names), want);
    // The choice does not depend on the listing order.
    std::reverse(names.begin(), names.end());
    EXPECT_EQ(selectLatest(names), want);
}

// A token is v or V with two or three digits, bounded by separators or the ends of the stem. The
// last such token counts and leaves with one separator: a.v10.b gives a.b and 10. In a_v01_v1 the
// final v1 has too few digits, so v01 is taken and a_v1 remains.
TEST(ParseVersion, FindsOnlyWellFormedTokens) {
    struct Case {
        const char* stem;
        const char* base;
        std::int64_t number;
        bool found;
    } cases[] = {
        {"v01", "", 1, true},
        {"V01_Front", "front", 1, true},
        {"v007", "", 7, true},
        {"a.v10.b", "a.b", 10, true},
        {"a-v999", "a", 999, true},
        {"_v12", "", 12, true},
        {"tq318_v01a", "tq318_v01a", 0, false},
        {"tq318_v1", "tq318_v1", 0, false},
        {"tq318_v1234", "tq318_v1234", 0, false},
        {"tq318v01", "tq318v01", 0, false},
        {"tq318 v01", "tq318 v01", 0, false},
        {"x_v", "x_v", 0, false},
        {"v01_v02", "v01", 2, true},
        {"a_v01_v1", "a_v1", 1, true},
        {"", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        const VersionInfo v = parseVersion(c.stem);
        EXPECT_EQ(v.base, c.base);
        EXPECT_EQ(v.number, c.number);
        EXPECT_EQ(v.found, c.found);
    }
}

TEST(IsVersionSep, OnlyUnderscoreDashDot) {
    for (char c : std::string("_-.")) EXPECT_TRUE(isVersionSep(c)) << c;
    // The doubled backslash is one backslash followed by the digit zero, not a null character, so
    // the string is not cut short there.
    for (char c : std::string(" v/\\0a+")) EXPECT_FALSE(isVersionSep(c)) << c;
}

// Names that tie on the highest version are all kept, and they come back spelled as they went in,
// even where the key ignores letter case or Unicode form. An unversioned file goes only when its
// own group has a version: a.jpg stays beside a_v01.tif, A.TIFF does not.
TEST(SelectLatest, EdgeCases) {
    struct Case {
        const char* name;
        Strings in, want;
    } cases[] = {
        {"empty", {}, {}},
        {"tie across .tif and .tiff",
         {"TQ318_front_v03.tif", "TQ318_front_v03.tiff", "TQ318_front_v02.tif"},
         {"TQ318_front_v03.tif", "TQ318_front_v03.tiff"}},
        {"tie across letter case",
         {"tq318_front_v03.tif", "TQ318_Front_v03.tif"},
         {"TQ318_Front_v03.tif", "tq318_front_v03.tif"}},
        {"bare token", {"v02.tif", "v01.tif"}, {"v02.tif"}},
        {"higher version seen first", {"a_v09.png", "a_v10.png", "a_v08.png"}, {"a_v10.png"}},
        {"no extension", {"a_v01", "a_v02", "a"}, {"a_v02"}},
        {"unversioned kept",
         {"b.tif", "a.tif", "A.jpg", "c_v1.tif"},
         {"A.jpg", "a.tif", "b.tif", "c_v1.tif"}},
        {"unversioned of another type kept", {"a.jpg", "a_v01.tif"}, {"a.jpg", "a_v01.tif"}},
        {"unversioned dropped in any case", {"A.TIFF", "a_v01.tif"}, {"a_v01.tif"}},
        // Macs often write names decomposed: the c with cedilla as c + combining mark.
        {"composed and decomposed forms are one image",
         {"Fa\u00E7ade_v01.tif", "Fac\u0327ade_v02.tif"},
         {"Fac\u0327ade_v02.tif"}},
        {"decomposed unversioned dropped beside a composed version",
         {"Fac\u0327ade.tif", "Fa\u00E7ade_v01.tif"},
         {"Fa\u00E7ade_v01.tif"}},
        {"Greek letter case", {"\u0386_v01.tif", "\u03AC_v02.tif"}, {"\u03AC_v02.tif"}},
        {"full-width letter case", {"\uFF21_v03.tif", "\uFF41_v02.tif"}, {"\uFF21_v03.tif"}},
        {"Cyrillic tie",
         {"\u0416_v01.tif", "\u0436_v01.tif"},
         {"\u0416_v01.tif", "\u0436_v01.tif"}},
        {"sharp s and double s are two images",
         {"stra\u00DFe_v02.tif", "strasse_v01.tif"},
         {"strasse_v01.tif", "stra\u00DFe_v02.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectLatest(c.in), c.want);
    }
}

// The extension keeps its dot, so stem and extension joined give the name back in each row. A dot
// in a folder name does not count, whichever slash follows it.
TEST(SplitName, ExtensionAfterTheLastSeparator) {
    struct Case {
        const char* name;
        const char* stem;
        const char* ext;
    } cases[] = {
        {"front.tif", "front", ".tif"},   {"a.b.TIFF", "a.b", ".TIFF"},
        {"noext", "noext", ""},           {".tif", "", ".tif"},
        {"dir.x/file", "dir.x/file", ""}, {"dir.x\\file", "dir.x\\file", ""},
        {"d/f.png", "d/f", ".png"},       {"trailing.", "trailing", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NameParts p = splitName(c.name);
        EXPECT_EQ(p.stem, c.stem);
        EXPECT_EQ(p.ext, c.ext);
    }
}

TEST(FormatMatches, ExtensionTableWithoutLetterCase) {
    struct Case {
        const char* name;
        // An empty format and "all" both admit the known image types, but not .txt or .psd. The
        // format itself is matched with its letter case, unlike the extension: "TIFF" matches
        // nothing here.
        const char* format;
        bool want;
    } cases[] = {
        {"a.TIF", "tiff", true},
        {"a.tiff", "tiff", true},
        {"a.jpg", "tiff", false},
        {"a.JPEG", "jpeg", true},
        {"a.jpg", "", true},
        {"a.webp", "all", true},
        {"a.avif", "avif", true},
        {"a.png", "png", true},
        {"a.txt", "", false},
        {"a.psd", "all", false},
        {"tif", "", false},
        {"a.tif", "TIFF", false},
        {"x.tif/b", "", false},
        {"x.tif\\b", "", false},
        {"a.tif.bak", "", false},
        {"a.\uFF34\uFF29\uFF26", "", false},  // full-width TIF is no TIFF extension
    };
    for (const Case& c : cases) {
        // The format is part of the trace because a.jpg appears in more than one row.
        SCOPED_TRACE(std::string(c.name) + " as " + c.format);
        EXPECT_EQ(formatMatches(c.name, c.format), c.want);
    }
}

// The stem passes unless it holds a letter with a different one-letter capital, so digits, marks
// and an empty stem pass. The title-case digraph fails because its capital is another character.
TEST(IsUpperStem, OnlyStemsWithoutSmallLetters) {
    // A hex escape runs on for as long as hex digits follow. The dot ends it in these rows; a
    // letter from a to f right after it would need a split literal.
    const std::pair<const char*, bool> cases[] = {
        {"TQ318_01.jpg", true},
        {"0042.png", true},
        {"TQ318_03.JPG", true},
        {"TQ318_01.jpeg", true},  // the extension does not count
        {"TQ318_01b.jpg", false},
        {"tq318_02.jpg", false},
        {"TQ318_\xC3\x89.png", true},   // É
        {"TQ318_\xC3\xA9.png", false},  // é
        {"", true},
        {"\u0386.jpg", true},        // Ά
        {"\u03AC.jpg", false},       // ά
        {"\u0416\u0401.jpg", true},  // ЖЁ
        {"\u0436.jpg", false},       // ж
        {"\u0531.jpg", true},        // Armenian capital
        {"\u0561.jpg", false},       // and small
        {"\uFF21.jpg", true},        // full-width Ａ
        {"\uFF41.jpg", false},       // full-width ａ
        {"\u01C4.jpg", true},        // Ǆ
        {"\u01C5.jpg", false},       // ǅ, the title-case digraph
        {"\u0218.jpg", true},        // Ș
        {"\u0219.jpg", false},       // ș
        {"E\u0301.jpg", true},       // É written decomposed
        {"\U00010428.jpg", false},   // Deseret small letter
        {"TQ\xFF.jpg", true},        // a broken byte is no letter
        {"STRA\u00DFE.jpg", true},   // ß has no one-letter capital to differ from
    };
    for (const auto& [name, want] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(isUpperStem(name), want);
    }
}

}  // namespace
}  // namespace pixhaul::worker
