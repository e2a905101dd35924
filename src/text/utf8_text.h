#pragma once
// The formatter's UTF-8 side: text of any encoding made valid UTF-8 before it is placed by
// columns, and the raw printer's form of each character once a line is done with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "text/text_encoding.h"

namespace lorvane::print {

// The bytes of a UTF-8 character from its first byte (a valid sequence).
inline std::size_t utf8_length(std::uint8_t lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The first position from `from` up to `to` whose byte is `least` or above (`to` when none);
// `least` is 0x7F or 0x80. Eight bytes at a time.
std::size_t first_at_least(const std::uint8_t* bytes, std::size_t from, std::size_t to,
                           std::uint8_t least);

// How much of the start of `bytes` is UTF-8 that needs no making over: whole, valid characters
// and none of the controls from U+0080 to U+009F. Formatted as it stands, it spares a copy.
std::size_t utf8_clean_prefix(std::span<const std::uint8_t> bytes);

// The character of a valid sequence of `length` bytes.
inline char32_t utf8_char(const std::uint8_t* bytes, std::size_t length) {
  switch (length) {
    case 1:
      return bytes[0];
    case 2:
      return (char32_t{bytes[0] & 0x1Fu} << 6) | (bytes[1] & 0x3Fu);
    case 3:
      return (char32_t{bytes[0] & 0x0Fu} << 12) | (char32_t{bytes[1] & 0x3Fu} << 6) |
             (bytes[2] & 0x3Fu);
    default:
      return (char32_t{bytes[0] & 0x07u} << 18) | (char32_t{bytes[1] & 0x3Fu} << 12) |
             (char32_t{bytes[2] & 0x3Fu} << 6) | (bytes[3] & 0x3Fu);
  }
}

// The columns of valid UTF-8 text without tabs (a control byte takes one, as it is placed).
std::uint32_t utf8_columns(const std::uint8_t* bytes, std::size_t count);

// Text in an encoding other than code page 437, or printed as characters, is first made valid
// UTF-8, which the formatter places by columns; a line takes its printed form (code page 437
// bytes, box characters) when it is done with. Invalid bytes become U+FFFD, as do control
// characters beyond ASCII's; code page 437's 0xFF is never printed. The start of a character
// cut by a block's end waits in the caller's `partial` for the next block.
struct PartialChar {
  std::array<std::uint8_t, 4>& bytes;
  std::uint8_t& length;
};
class Transcoder {
 public:
  Transcoder(PartialChar partial, TextEncoding encoding) : partial_(partial), encoding_(encoding) {}

  // Appends the UTF-8 form of `block` to `to`.
  void run(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& to);
  // The file ends inside a character: its bytes are invalid.
  void finish(std::vector<std::uint8_t>& to);

 private:
  std::size_t complete_partial(std::span<const std::uint8_t> block);
  void put_char(const Decoded& decoded);
  void put_char(char32_t ch);

  PartialChar partial_;
  TextEncoding encoding_;
  std::vector<std::uint8_t>* to_ = nullptr;
};

// A raw printer's bytes for a character: its code page 437 byte, else "?" (and a blank for the
// second column of a wide one; nothing for one of no width).
std::size_t raw_form(char32_t ch, std::array<std::uint8_t, 2>& raw);

}  // namespace lorvane::print
