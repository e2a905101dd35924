#pragma once
// Printing IBM line-drawing characters, and every other byte from 0x7F up, as twelve characters
// of the user's choice for printers that lack the IBM character set.

#include <array>
#include <cstdint>

#include "shell/settings_record.h"

namespace lorvane::printer {

inline constexpr std::size_t box_slot_count = 12;
inline constexpr std::uint8_t other_chars_slot = 11;

// The single-line member of each family, in slot order, as the editor shows them.
inline constexpr std::array<std::uint8_t, 11> box_editor_chars = {
    0xDA, 0xBF, 0xC0, 0xD9, 0xC5, 0xB3, 0xC4, 0xC3, 0xB4, 0xC2, 0xC1};

// The slot that replaces a byte, or -1 for a byte that prints unchanged (0x00-0x7E).
int box_slot(std::uint8_t byte);

std::uint8_t translate_box_char(const std::array<std::uint8_t, 12>& user_box_chars,
                                std::uint8_t byte);

// The translation of every byte at once, for printing a whole block.
using ByteTable = std::array<std::uint8_t, 256>;
ByteTable box_translation(const std::array<std::uint8_t, 12>& user_box_chars);

// The sample box of the settings screen: five rows of five characters, and while `box_mode` is
// 1 a sixth row of five copies of the other-characters slot.
struct BoxSample {
  std::array<std::array<std::uint8_t, 5>, 5> rows;
  bool has_other_row;
  std::array<std::uint8_t, 5> other_row;
};
BoxSample box_sample(const SettingsRecord& settings);

}  // namespace lorvane::printer
