#pragma once
// The width and word class of every character, from the Unicode data (made by
// scripts/make_unicode_table.py): one look-up of two table reads, cheap enough for every
// character printed.

#include <cstdint>

namespace lorvane::print::unicode {

inline constexpr char32_t table_limit = 0xE1000;
inline constexpr unsigned block_shift = 7;

// Per block of 128 code points below table_limit, the number of its classes in char_classes.
extern const std::uint8_t char_blocks[table_limit >> block_shift];
extern const std::uint8_t char_classes[];

// A character's class: its width in the low two bits, and word_bit for a letter, mark or number.
inline constexpr std::uint8_t width_bits = 3;
inline constexpr std::uint8_t word_bit = 4;

inline std::uint8_t char_class(char32_t ch) {
  if (ch >= table_limit) return 1;
  return char_classes[(unsigned{char_blocks[ch >> block_shift]} << block_shift) |
                      (ch & ((1u << block_shift) - 1))];
}

}  // namespace lorvane::print::unicode
