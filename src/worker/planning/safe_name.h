#pragma once
// Names taken from the filespace as they go out again: as destination path elements, made
// safe for Windows (the Desktop may be synced to a Windows machine even where the copy is
// made elsewhere), and as text in a log line, where a reader must see exactly which name
// is meant. Pure functions; safe from any thread.

#include <string>
#include <string_view>

namespace pixhaul::worker {

// A device name in any letter case (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and
// COM/LPT with a superscript digit), alone or before a first dot, trailing spaces ignored:
// Windows opens the device instead of a file of that name.
bool isDeviceName(std::string_view name);
// A character Windows does not allow in a name: < > : " / \ | ? * and the control
// characters.
bool forbiddenInName(char32_t c);

// One path element Windows can hold that keeps as much of `name` as it can: each forbidden
// character, each byte that is not UTF-8 and each trailing dot or space becomes "_", and a
// device name gets a leading "_". A name already safe comes back unchanged.
std::string windowsSafeName(std::string_view name);

// A name or path for a log line, the one rule for every line that holds one: as it is, or
// in double quotes with escapes (quoteText) when a reader could not see it as it is or
// could be misled by it: white space at either end, a control or format character (such
// as a direction override, a direction mark or a zero-width space), a line or paragraph
// separator, a space other than U+0020, or bytes that are not UTF-8.
std::string shownText(std::string_view text);

}  // namespace pixhaul::worker
