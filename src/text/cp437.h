#pragma once
// Code page 437, the character set of the PC's text screen, as a terminal can show it.

#include <cstdint>
#include <optional>

namespace lorvane::platform {

// The Unicode character for each code page 437 byte; 0x00 gives 0 (shown as a blank), the
// control range 0x01-0x1F and 0x7F give the symbols the PC shows there.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte from 0x80 up whose glyph is `character`, for typed characters; none for the rest.
std::optional<std::uint8_t> cp437_upper_from_unicode(char32_t character);

// A stand-in for terminals without Unicode: a line-drawing character of the terminal's
// alternate character set (the VT100 letter, e.g. 'l' for the upper-left corner) when one looks
// alike, and in every case a printable ASCII look-alike.
struct NarrowGlyph {
  char ascii = ' ';
  char line_drawing = 0;  // 0 when the ASCII character is used
};
NarrowGlyph cp437_narrow(std::uint8_t byte);

}  // namespace lorvane::platform
