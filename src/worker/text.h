#pragma once
// Small text helpers for UTF-8 strings: trimming white space, letter case for file-name
// comparisons, and quoting a user's text for a log line. Pure functions; safe from any
// thread.
//
// Case mapping covers ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic: enough
// for product file names, and small enough to keep here instead of pulling in ICU. Bytes
// that are not valid UTF-8 pass through unchanged.

#include <string>
#include <string_view>

namespace pixhaul::worker {

// Without leading and trailing white space (ASCII and the Unicode space characters).
std::string trimSpace(const std::string& s);
// Only A-Z changed; for keys and other ASCII words.
std::string toLowerAscii(std::string s);
// Lower and upper case of file names and prefixes, compared without regard to case.
std::string toLowerText(std::string_view s);
std::string toUpperText(std::string_view s);
// The text in double quotes with backslash escapes for quotes, backslashes, control and
// invisible characters and invalid bytes, so a user sees exactly what was typed.
std::string quoteText(std::string_view s);

}  // namespace pixhaul::worker
