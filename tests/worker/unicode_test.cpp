// Names compared the way Windows and Macs see them: letter case over the whole of Unicode,
// the composed and decomposed forms as one, and bytes that are not UTF-8 kept as they are.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "worker/base/name_key.h"
#include "worker/base/normalize.h"
#include "worker/base/text.h"
#include "worker/base/unicode_props.h"
#include "worker/base/unicode_tables.h"
#include "worker/base/utf8.h"

namespace pixhaul::worker {
namespace {

// Canonical decomposition of UTF-8 text, from the engine's own steps.
std::string nfdOf(std::string_view s) { return encodeText(decomposeCanonical(decodeText(s))); }

std::string utf8Of(char32_t c) {
    std::string s;
    appendUtf8(s, c);
    return s;
}

std::string hexOf(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

TEST(NameKey, LetterCaseOfEveryScriptFallsTogether) {
    struct Case {
        const char* what;
        std::string a, b;
    } cases[] = {
        {"ASCII", "TQ318_Front.TIF", "tq318_front.tif"},
        {"Greek with tonos", "\u0386.tif", "\u03AC.tif"},                 // Ά ά
        {"Greek final sigma", "\u03A3\u03A3.tif", "\u03C3\u03C2.tif"},    // ΣΣ σς
        {"full-width Latin", "\uFF21.tif", "\uFF41.tif"},                 // Ａ ａ
        {"Cyrillic", "\u0416\u0401.tif", "\u0436\u0451.tif"},             // ЖЁ жё
        {"Armenian", "\u0531\u0532.tif", "\u0561\u0562.tif"},             // ԱԲ աբ
        {"micro sign and mu", "\u00B5.tif", "\u03BC.tif"},                // µ μ
        {"capital mu and micro sign", "\u039C.tif", "\u00B5.tif"},        // Μ µ
        {"digraph capital and title", "\u01C4.tif", "\u01C5.tif"},        // Ǆ ǅ
        {"digraph title and small", "\u01C5.tif", "\u01C6.tif"},          // ǅ ǆ
        {"S with comma below", "\u0218.tif", "\u0219.tif"},               // Ș ș
        {"capital sharp s", "\u1E9E.tif", "\u00DF.tif"},                  // ẞ ß
        {"Georgian", "\u10A0.tif", "\u2D00.tif"},                         // Ⴀ ⴀ
        {"Cherokee", "\u13A0.tif", "\uAB70.tif"},                         // Ꭰ ꭰ
        {"Deseret, beyond 16 bits", "\U00010400.tif", "\U00010428.tif"},  // 𐐀 𐐨
        {"Kelvin sign", "\u212A.tif", "k.tif"},
        {"dotless i upper-cases to I", "\u0131.tif", "I.tif"},
        {"long s upper-cases to S", "\u017F.tif", "s.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameKey(c.a), nameKey(c.b));
    }
}

TEST(NameKey, DifferentNamesStayApart) {
    struct Case {
        const char* what;
        std::string a, b;
    } cases[] = {
        {"sharp s is no double s", "stra\u00DFe.tif", "strasse.tif"},
        {"capital sharp s is no double s", "STRA\u1E9EE.tif", "STRASSE.tif"},
        {"a mark makes a letter", "\u00E4.tif", "a.tif"},
        {"Cyrillic e is no Latin e", "\u0435.tif", "e.tif"},
        {"full-width is no ASCII", "\uFF21.tif", "A.tif"},
        {"ligature is no letter pair", "\uFB01.tif", "fi.tif"},
        {"superscript is no digit", "\u00B9.tif", "1.tif"},
        {"capital I with dot is no i", "\u0130.tif", "i.tif"},
        {"Greek iota with and without tonos", "\u03AF.tif", "\u03B9.tif"},
        {"different broken bytes", "\xFF.tif", "\xFE.tif"},
        {"a broken byte is no letter", "\xC3.tif", "\xC3\x83.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(nameKey(c.a), nameKey(c.b));
    }
}

TEST(NameKey, OneKeyForTheComposedAndDecomposedForms) {
    struct Case {
        const char* what;
        std::string nfc, other;
    } cases[] = {
        {"c with cedilla", "Fa\u00E7ade_v01.tif", "Fac\u0327ade_v01.tif"},
        {"capital and decomposed small", "FA\u00C7ADE.tif", "fac\u0327ade.tif"},
        {"Greek with tonos", "\u0386.tif", "\u03B1\u0301.tif"},
        {"two marks in either order", "\u1EA1\u0301.tif", "a\u0301\u0323.tif"},       // ạ́
        {"Hangul syllable and its letters", "\uD55C.tif", "\u1112\u1161\u11AB.tif"},  // 한
        {"Angstrom sign", "\u00E5.tif", "\u212B.tif"},
        {"Vietnamese", "Vi\u1EC7t.tif", "VIE\u0323\u0302T.tif"},
        {"capital I with dot, either form", "\u0130.tif", "I\u0307.tif"},
        {"mark after a long ASCII path", "Dest/Renders/\u00C9.tif", "dest/renders/E\u0301.TIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameKey(c.nfc), nameKey(c.other));
    }
    // The key itself is composed: a composed prefix finds a decomposed name.
    EXPECT_TRUE(nameKey("Fac\u0327ade_v01.tif").starts_with(nameKey("fa\u00E7ade")));
    EXPECT_EQ(nameKey("Fac\u0327ADE.TIF"), "fa\u00E7ade.tif");
}

TEST(NameKey, BytesThatAreNotUtf8PassUnchanged) {
    struct Case {
        const char* what;
        std::string in, want;
    } cases[] = {
        {"lone high byte",
         "A\xFF"
         "B",
         "a\xFF"
         "b"},
        {"truncated sequence at the end", "\xC3\x89\xC3", "\xC3\xA9\xC3"},
        {"lone continuation byte", "\x80\xC3\x89", "\x80\xC3\xA9"},
        {"overlong slash",
         "\xC0\xAF"
         "X",
         "\xC0\xAF"
         "x"},
        {"encoded surrogate", "\xED\xA0\x80\xC3\x89", "\xED\xA0\x80\xC3\xA9"},
        {"past the last code point",
         "\xF4\x90\x80\x80"
         "A",
         "\xF4\x90\x80\x80"
         "a"},
        // A broken byte stands between a letter and a mark: they do not compose over it.
        {"no composition across a broken byte", "e\xFF\xCC\x81", "e\xFF\xCC\x81"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameKey(c.in), c.want);
        EXPECT_EQ(toNfc(c.in), c.in);
        EXPECT_EQ(nameKey(nameKey(c.in)), nameKey(c.in));
    }
}

TEST(Normalize, ComposedAndDecomposedForms) {
    struct Case {
        const char* what;
        std::string in, nfc, nfd;
    } cases[] = {
        {"ASCII", "TQ318.tif", "TQ318.tif", "TQ318.tif"},
        {"e and acute", "e\u0301", "\u00E9", "e\u0301"},
        {"composed stays", "\u00E9", "\u00E9", "e\u0301"},
        {"marks put in order", "a\u0301\u0323", "\u1EA1\u0301", "a\u0323\u0301"},
        {"two marks of one class keep their order", "a\u0301\u0300", "\u00E1\u0300",
         "a\u0301\u0300"},
        {"Hangul LV + T", "\u1112\u1161\u11AB", "\uD55C", "\u1112\u1161\u11AB"},
        {"Hangul syllable + T", "\uD558\u11AB", "\uD55C", "\u1112\u1161\u11AB"},
        {"singleton never composes back", "\u212A", "K", "K"},
        {"excluded composition stays decomposed", "\u0958", "\u0915\u093C", "\u0915\u093C"},
        {"non-starter decomposition", "\u0344", "\u0308\u0301", "\u0308\u0301"},
        {"blocked by a mark of the same class", "a\u0301\u0301", "\u00E1\u0301", "a\u0301\u0301"},
        {"mark before any letter", "\u0301e", "\u0301e", "\u0301e"},
        {"beyond 16 bits", "\U0001109A", "\U0001109A", "\U00011099\U000110BA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toNfc(c.in), c.nfc);
        EXPECT_EQ(nfdOf(c.in), c.nfd);
        EXPECT_EQ(toNfc(c.nfd), c.nfc);
    }
}

TEST(LetterCase, SimpleMappingsOfEveryScript) {
    struct Case {
        std::string upper, lower;
    } cases[] = {
        {"\u0386\u0388", "\u03AC\u03AD"},  // ΆΈ άέ
        {"\uFF21\uFF3A", "\uFF41\uFF5A"},  // ＡＺ ａｚ
        {"\u0531\u0556", "\u0561\u0586"},  // Armenian
        {"\u0218\u021A", "\u0219\u021B"},  // ȘȚ șț
        {"\u01C4", "\u01C6"},              // Ǆ ǆ
        {"\u10A0", "\u2D00"},              // Georgian
        {"\U00010400", "\U00010428"},      // Deseret
        {"\U0001E900", "\U0001E922"},      // Adlam
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        EXPECT_EQ(toLowerText(c.upper), c.lower);
        EXPECT_EQ(toUpperText(c.lower), c.upper);
    }
    // The title-case digraph has both partners; µ upper-cases to Greek capital mu.
    EXPECT_EQ(toUpperText("\u01C5"), "\u01C4");
    EXPECT_EQ(toLowerText("\u01C5"), "\u01C6");
    EXPECT_EQ(toUpperText("\u00B5"), "\u039C");
    // Only one-to-one mappings: ß keeps its form.
    EXPECT_EQ(toUpperText("\u00DF"), "\u00DF");
}

// Look-ups skip blocks whose flag is clear: every table entry must have its flag set.
TEST(UnicodeTables, BlockIndexCoversEveryEntry) {
    ASSERT_EQ(unicode::kBlockFlags.size(), unicode::kBlockLimit >> unicode::kBlockShift);
    const auto flagged = [](char32_t c, unicode::BlockFlag flag) {
        return c < unicode::kBlockLimit && (unicode::kBlockFlags[c >> unicode::kBlockShift] & flag);
    };
    const std::pair<std::span<const unicode::CaseRun>, unicode::BlockFlag> caseTables[] = {
        {unicode::kLowerCaseRuns, unicode::kHasLowerCase},
        {unicode::kUpperCaseRuns, unicode::kHasUpperCase},
        {unicode::kCaseKeyRuns, unicode::kHasCaseKey},
    };
    for (const auto& [runs, flag] : caseTables)
        for (const unicode::CaseRun& r : runs)
            for (char32_t i = 0; i < r.length; ++i)
                EXPECT_TRUE(flagged(r.first + i * r.stride, flag)) << hexOf(r.first + i * r.stride);
    for (const unicode::ClassRun& r : unicode::kCombiningClassRuns)
        for (char32_t c = r.first; c <= r.last; ++c)
            EXPECT_TRUE(flagged(c, unicode::kHasCombiningClass)) << hexOf(c);
    for (const unicode::Decomposition& d : unicode::kDecompositions)
        EXPECT_TRUE(flagged(d.code, unicode::kHasDecomposition)) << hexOf(d.code);
    for (const unicode::Composition& c : unicode::kCompositions)
        EXPECT_TRUE(flagged(c.second, unicode::kHasComposingSecond)) << hexOf(c.second);
}

// Whole-range checks of the generated tables: the key must hold what Windows folds
// together (a letter and its upper case), be stable, and not care about the Unicode form.
TEST(NameKey, EveryCodePointAgreesWithItsUpperCaseAndDecomposition) {
    // Nothing past the supplementary ideographs has a mapping or a decomposition.
    constexpr char32_t kLastMapped = unicode::kBlockLimit - 1;
    for (const auto* runs :
         {&unicode::kLowerCaseRuns, &unicode::kUpperCaseRuns, &unicode::kCaseKeyRuns}) {
        const unicode::CaseRun& last = runs->back();
        ASSERT_LT(last.first + (last.length - 1u) * last.stride, kLastMapped);
    }
    ASSERT_LT(unicode::kCombiningClassRuns.back().last, kLastMapped);
    ASSERT_LT(unicode::kDecompositions.back().code, kLastMapped);
    EXPECT_STREQ(unicode::kUnicodeVersion, "15.0.0");
    int failures = 0;
    for (char32_t c = 0; c <= kLastMapped && failures < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string s = utf8Of(c);
        const std::string key = nameKey(s);
        const bool ok = nameKey(key) == key && nameKey(utf8Of(unicode::upperCase(c))) == key &&
                        nameKey(nfdOf(s)) == key && toNfc(nfdOf(s)) == toNfc(s) &&
                        // After an ASCII letter a mark may compose with it.
                        nameKey("dir/E" + s) == nameKey(toNfc("DIR/e" + s));
        // Lower case joins too, but for the capital I with dot: Windows keeps it apart from
        // i, and so does the key (it is I + dot once decomposed).
        const bool lowerOk = c == 0x130 || nameKey(utf8Of(unicode::lowerCase(c))) == key;
        if (!ok || !lowerOk) {
            ++failures;
            ADD_FAILURE() << hexOf(c);
        }
    }
}

}  // namespace
}  // namespace pixhaul::worker
