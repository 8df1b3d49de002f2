/*
 * Makes names fit for Windows and for log lines. windowsSafeName replaces forbidden characters
 * first, then trailing dots and spaces, and tests for a device name last, on the text as changed.
 * shownText alters no name by that rule; it only chooses between the plain and the quoted form.
 */
#include "worker/planning/safe_name.h"

#include <algorithm>
#include <array>

#include "worker/base/text.h"
#include "worker/base/utf8.h"

namespace pixhaul::worker {

namespace {

constexpr std::array<std::string_view, 6> kPlainDevices = {"con", "prn",    "aux",
                                                           "nul", "conin$", "conout$"};
// COM and LPT take a digit or one of the superscripts 1, 2, 3 (U+00B9, U+00B2, U+00B3).
constexpr std::array<std::string_view, 3> kSuperscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

// `base` must be in lower case already, as isDeviceName passes it.
bool numberedDevice(std::string_view base) {
    if (base.size() < 4) return false;
    const std::string_view head = base.substr(0, 3);
    if (head != "com" && head != "lpt") return false;
    const std::string_view tail = base.substr(3);
    // A superscript takes two bytes, so it is matched as a whole string below; "com10" fits
    // neither form.
    if (tail.size() == 1) return tail[0] >= '0' && tail[0] <= '9';
    return std::find(kSuperscripts.begin(), kSuperscripts.end(), tail) != kSuperscripts.end();
}

bool isTrailingTrim(char c) { return c == '.' || c == ' '; }

}  // namespace

bool isDeviceName(std::string_view name) {
    // Without a dot, find gives npos and the whole name is kept. "NUL .txt" leaves "NUL ", then
    // "nul".
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string lower = toLowerAscii(std::string(base));
    return std::find(kPlainDevices.begin(), kPlainDevices.end(), lower) != kPlainDevices.end() ||
           numberedDevice(lower);
}

bool forbiddenInName(char32_t c) {
    return c < 0x20 || std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos;
}

std::string windowsSafeName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 1);
    for (std::size_t i = 0; i < name.size();) {
        const Rune r = decodeAt(name, i);
        if (!r.valid || forbiddenInName(r.cp)) {
            out += '_';
        } else {
            out.append(name.substr(i, r.len));
        }
        i += r.len;
    }
    // Walks back to the first other character, so "a.b. " becomes "a.b__" and the inner dot stays.
    for (auto it = out.rbegin(); it != out.rend() && isTrailingTrim(*it); ++it) *it = '_';
    // "aux.txt" becomes "_aux.txt", but "con." is "con_" by now and needs no prefix.
    if (out.empty() || isDeviceName(out)) out.insert(out.begin(), '_');
    return out;
}

std::string shownText(std::string_view text) {
    const std::string whole(text);
    const bool spaceAtAnEnd = trimSpace(whole).size() != whole.size();
    if (spaceAtAnEnd || hasHiddenCharacters(text)) return quoteText(text);
    return whole;
}

}  // namespace pixhaul::worker
