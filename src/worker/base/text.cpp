/*
 * Walks UTF-8 text one decoded character at a time to trim it, change its case or quote it. The
 * loops advance by the decoded length and treat undecodable bytes as a case of their own, so
 * broken input is kept or escaped and never dropped. Quoting and the hidden-character check share
 * one test for invisibility and so agree on what needs escaping.
 */
#include "worker/base/text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "worker/base/unicode_props.h"
#include "worker/base/utf8.h"

namespace pixhaul::worker {

namespace {

// Zero-width characters such as U+200B are not spaces here, so trimming leaves them in place.
bool isSpace(char32_t c) {
    static constexpr char32_t kSpaces[] = {U'\t', U'\n',  U'\v',  U'\f',  U'\r',  U' ',   0x85,
                                           0xA0,  0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    return (c >= 0x2000 && c <= 0x200A) ||
           std::find(std::begin(kSpaces), std::end(kSpaces), c) != std::end(kSpaces);
}

template <typename Map>
std::string mapRunes(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        if (r.valid) {
            // A mapped character may take a different number of bytes, so the result is built anew
            // and not changed in place.
            appendUtf8(out, map(r.cp));
        } else {
            out += s[i];
        }
        i += r.len;
    }
    return out;
}

// Characters that a reader could not see, or that change what a reader sees of the text
// around them: controls, format characters (direction overrides and isolates, marks,
// zero-width characters), line and paragraph separators, and the spaces other than the
// plain one, which look like it.
bool isInvisible(char32_t c) { return unicode::isControlOrFormat(c) || (c != U' ' && isSpace(c)); }

std::string hexEscape(const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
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
        std::size_t start = end - 1;
        // Steps back over continuation bytes to the lead byte, at most four bytes in all. For
        // U+3000 (E3 80 80) it moves from the last 80 to E3.
        while (start > begin && end - start < 4 &&
               isContinuation(static_cast<unsigned char>(s[start])))
            --start;
        const Rune r = decodeAt(std::string_view(s).substr(0, end), start);
        // The character must end exactly at end. A space followed by a stray 80 byte decodes to
        // length 1, falls short of end, and trimming stops there.
        if (!r.valid || start + r.len != end || !isSpace(r.cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::string toLowerAscii(std::string s) {
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so this never alters part of
    // one.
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
            // Without the cast a negative char would widen to a large unsigned value and print
            // eight digits, not two.
            out += hexEscape("\\x%02X", static_cast<unsigned char>(s[i]));
        } else if (r.cp == '"' || r.cp == '\\') {
            out += '\\';
            out += static_cast<char>(r.cp);
        } else if (isInvisible(r.cp)) {
            out += hexEscape("\\u{%04X}", static_cast<unsigned>(r.cp));
        } else {
            out.append(s.substr(i, r.len));
        }
        i += r.len;
    }
    return out + "\"";
}

bool hasHiddenCharacters(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        if (!r.valid || isInvisible(r.cp)) return true;
        i += r.len;
    }
    return false;
}

}  // namespace pixhaul::worker
