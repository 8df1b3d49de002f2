/*
 * Walks UTF-8 text one code point at a time to trim, change case, quote or look for hidden
 * characters. The loops share one pattern: decodeAt reads at the current byte, the result is
 * handled, and the position moves on by its length. Invalid bytes take a path of their own: they
 * stop trimming, survive case mapping, are escaped in quotes and count as hidden. Two character
 * sets are kept apart, isSpace for trimming and isInvisible for quoting.
 */
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "unicode_props.h"
#include "utf8.h"

namespace pixhaul::worker {

namespace {

bool isSpace(char32_t c) {
    static constexpr char32_t kSpaces[] = {U'\t', U'\n',  U'\v',  U'\f',  U'\r',  U' ',   0x85,
                                           0xA0,  0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    return (c >= 0x2000 && c <= 0x200A) ||
           std::find(std::begin(kSpaces), std::end(kSpaces), c) != std::end(kSpaces);
}

bool between(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Maps one code point to one code point, so a mapping cannot expand a letter into two. The byte
// length may still change, which makes the reserve only a first estimate.
template <typename Map>
std::string mapRunes(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        if (r.valid) {
            appendUtf8(out, map(r.cp));
        } else {
            out += s[i];
        }
        i += r.len;
    }
    return out;
}

// Characters that a reader could not see or tell apart in a quoted text: controls, the
// non-ASCII spaces, soft hyphen, zero-width and direction marks, byte-order mark.
bool isInvisible(char32_t c) {
    // The plain space U+0020 is left out on purpose of the ranges: it is trimmed by isSpace but
    // shown as it is in quotes. 0x7F to 0xA0 takes in DEL, the C1 controls and the no-break space.
    return c < 0x20 || between(c, 0x7F, 0xA0) || c == 0xAD || c == 0x1680 ||
           between(c, 0x2000, 0x200F) || between(c, 0x2028, 0x202F) || between(c, 0x205F, 0x2064) ||
           c == 0x3000 || c == 0xFEFF;
}

std::string hexEscape(const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string escapeRune(char32_t c) {
    switch (c) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\v':
            return "\\v";
        default:
            break;
    }
    if (c < 0x80) return hexEscape("\\x%02x", static_cast<unsigned>(c));
    return hexEscape("\\u%04x", static_cast<unsigned>(c));
}

}  // namespace

std::string trimSpace(const std::string& s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end) {
        const Rune r = decodeAt(s, begin);
        if (!r.valid || !isSpace(r.cp)) break;
        begin += r.len;
    }
    while (end > begin) {
        // Steps back over continuation bytes to the lead byte, at most four bytes in all. For "a"
        // plus a no-break space (C2 A0), `start` moves from 2 to 1 and the decoded length 2
        // reaches `end`, so "a" remains.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               isContinuation(static_cast<unsigned char>(s[start])))
            --start;
        const Rune r = decodeAt(std::string_view(s).substr(0, end), start);
        // A sequence that does not end exactly at `end` leaves stray bytes behind it, and these
        // are kept.
        if (!r.valid || start + r.len != end || !isSpace(r.cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// Works byte by byte without harming UTF-8, since the bytes of multi-byte characters all lie above
// the A-Z range.
std::string toLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string toLowerText(std::string_view s) { return mapRunes(s, unicode::lowerCase); }

std::string toUpperText(std::string_view s) { return mapRunes(s, unicode::upperCase); }

std::string quoteText(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        if (!r.valid) {
            // The cast to unsigned char stops a negative char from being widened, which would
            // print 0xFF as "\xffffffff".
            out += hexEscape("\\x%02x", static_cast<unsigned char>(s[i]));
        } else if (r.cp == '"' || r.cp == '\\') {
            out += '\\';
            out += static_cast<char>(r.cp);
        } else if (isInvisible(r.cp)) {
            out += escapeRune(r.cp);
        } else {
            out.append(s.substr(i, r.len));
        }
        i += r.len;
    }
    return out + "\"";
}

// Quotes and backslashes do not count, although quoteText escapes them too; an empty text has
// nothing hidden.
bool hasHiddenCharacters(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        if (!r.valid || isInvisible(r.cp)) return true;
        i += r.len;
    }
    return false;
}

}  // namespace pixhaul::worker
