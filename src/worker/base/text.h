#pragma once
// Small text helpers for UTF-8 strings: trimming white space, letter case, and quoting a
// user's text for a log line. Pure functions; safe from any thread.
//
// Letter case is the simple one-to-one mapping of the whole of Unicode (so "ß" stays as it
// is). Bytes that are not valid UTF-8 pass through unchanged. Names are compared through
// nameKey (name_key.h), not through these.

#include <string>
#include <string_view>

namespace pixhaul::worker {

// Without leading and trailing white space (ASCII and the Unicode space characters).
std::string trimSpace(const std::string& s);
// Only A-Z changed; for keys and other ASCII words.
std::string toLowerAscii(std::string s);
// Lower and upper case of every letter that has a simple mapping.
std::string toLowerText(std::string_view s);
std::string toUpperText(std::string_view s);
// The text in double quotes, so a user sees exactly what was typed: a quote or backslash
// gets a backslash before it, a control or format character (Unicode category Cc or Cf), a
// line or paragraph separator or a space other than U+0020 is shown as "\u{202E}", and a
// byte that is not UTF-8 as "\xE9".
std::string quoteText(std::string_view s);
// True when quoteText would escape something other than a quote or a backslash.
bool hasHiddenCharacters(std::string_view s);

}  // namespace pixhaul::worker
