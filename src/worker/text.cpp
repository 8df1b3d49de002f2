#include "text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pixhaul::worker {

namespace {

struct Rune {
    char32_t cp = 0;
    std::size_t len = 1;  // bytes taken; 1 for an invalid byte
    bool valid = false;
};

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

Rune decodeAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {};
    }
    if (i + len > s.size()) return {};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(b)) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, len, true};
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isSpace(char32_t c) {
    static constexpr char32_t kSpaces[] = {U'\t', U'\n',  U'\v',  U'\f',  U'\r',  U' ',   0x85,
                                           0xA0,  0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    return (c >= 0x2000 && c <= 0x200A) ||
           std::find(std::begin(kSpaces), std::end(kSpaces), c) != std::end(kSpaces);
}

bool between(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
bool even(char32_t c) { return c % 2 == 0; }

// Latin Extended-A pairs capitals and small letters as neighbours; which one comes first
// changes between sub-ranges.
char32_t lowerRune(char32_t c) {
    if (between(c, 'A', 'Z')) return c + 32;
    if (between(c, 0xC0, 0xDE) && c != 0xD7) return c + 32;
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if ((between(c, 0x100, 0x12F) || between(c, 0x132, 0x137) || between(c, 0x14A, 0x177)) &&
        even(c))
        return c + 1;
    if ((between(c, 0x139, 0x148) || between(c, 0x179, 0x17E)) && !even(c)) return c + 1;
    if (between(c, 0x391, 0x3A9) && c != 0x3A2) return c + 32;
    if (between(c, 0x400, 0x40F)) return c + 80;
    if (between(c, 0x410, 0x42F)) return c + 32;
    return c;
}

char32_t upperRune(char32_t c) {
    if (between(c, 'a', 'z')) return c - 32;
    if (between(c, 0xE0, 0xFE) && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return 'I';
    if ((between(c, 0x101, 0x12F) || between(c, 0x133, 0x137) || between(c, 0x14B, 0x177)) &&
        !even(c))
        return c - 1;
    if ((between(c, 0x13A, 0x148) || between(c, 0x17A, 0x17E)) && even(c)) return c - 1;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (between(c, 0x3B1, 0x3C9)) return c - 32;
    if (between(c, 0x430, 0x44F)) return c - 32;
    if (between(c, 0x450, 0x45F)) return c - 80;
    return c;
}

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
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               isContinuation(static_cast<unsigned char>(s[start])))
            --start;
        const Rune r = decodeAt(std::string_view(s).substr(0, end), start);
        if (!r.valid || start + r.len != end || !isSpace(r.cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::string toLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string toLowerText(std::string_view s) { return mapRunes(s, lowerRune); }

std::string toUpperText(std::string_view s) { return mapRunes(s, upperRune); }

std::string quoteText(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        if (!r.valid) {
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

}  // namespace pixhaul::worker
