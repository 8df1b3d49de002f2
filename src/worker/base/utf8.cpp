/*
 * Converts between UTF-8 bytes and code points without losing invalid bytes. decodeText walks the
 * string with decodeAt and carries each byte it rejects as a value above Unicode; encodeText turns
 * those values back into the same bytes, so decoding and then encoding returns the original
 * string.
 */
#include "worker/base/utf8.h"

namespace pixhaul::worker {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The lead byte sets the length and the smallest value that length may hold, then each
// continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, 0x20AC. A failure returns the default
// Rune, whose length of 1 makes the caller retry at the next byte.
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
    // Rejects overlong forms (C0 80 would give 0, below 0x80), values past Unicode and surrogates.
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

std::u32string decodeText(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = decodeAt(s, i);
        out += r.valid ? r.cp : kRawByte + static_cast<unsigned char>(s[i]);
        i += r.len;
    }
    return out;
}

std::string encodeText(std::u32string_view runes) {
    std::string out;
    out.reserve(runes.size());
    for (char32_t c : runes) {
        if (c >= kRawByte) {
            out += static_cast<char>(c - kRawByte);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace pixhaul::worker
