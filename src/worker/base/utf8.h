#pragma once
// UTF-8 decoding and encoding for the engine's text helpers. File names are UTF-8 text but
// may hold bytes that are not valid UTF-8; those are kept as they are, never dropped and
// never a reason to fail. Pure functions; safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace pixhaul::worker {

struct Rune {
    char32_t cp = 0;
    std::size_t len = 1;  // bytes taken; 1 for an invalid byte
    bool valid = false;
};

bool isContinuation(unsigned char c);
// The code point that starts at byte i of s (i < s.size()).
Rune decodeAt(std::string_view s, std::size_t i);
void appendUtf8(std::string& out, char32_t cp);

// Past the last code point: a byte that is not valid UTF-8 is carried as kRawByte + byte, a
// value no Unicode table knows, so it passes every mapping unchanged and keeps its place.
constexpr char32_t kRawByte = 0x110000;

std::u32string decodeText(std::string_view s);
std::string encodeText(std::u32string_view runes);

}  // namespace pixhaul::worker
