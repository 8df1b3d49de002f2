#pragma once
// Look-ups in the generated Unicode tables, one code point at a time: simple letter case,
// the case key, combining class, canonical decomposition and composition. Any value
// outside Unicode (such as a raw byte carried by decodeText) maps to itself. Pure
// functions; safe from any thread.

#include <optional>
#include <utility>

namespace pixhaul::worker::unicode {

char32_t lowerCase(char32_t c);
char32_t upperCase(char32_t c);
// The one code point that every case variant of c is compared as (lower case where there
// is one). Defined for code points without a canonical decomposition: decompose first.
char32_t caseKey(char32_t c);
int combiningClass(char32_t c);
// One canonical decomposition step of c, Hangul syllables included: one code point (second
// 0) or two; nothing when c does not decompose.
std::optional<std::pair<char32_t, char32_t>> decomposition(char32_t c);
// The primary composite of first + second, Hangul included; nothing when they do not
// compose.
std::optional<char32_t> composition(char32_t first, char32_t second);
// A control or format character or a line or paragraph separator (general category Cc,
// Cf, Zl or Zp): direction overrides and isolates, marks, zero-width characters and the
// like, which change or hide what a reader sees of a text.
bool isControlOrFormat(char32_t c);

}  // namespace pixhaul::worker::unicode
