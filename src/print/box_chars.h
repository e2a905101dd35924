#pragma once
// Printing IBM line-drawing characters, and every other byte from 0x7F up, as twelve characters
// of the user's choice for printers that lack the IBM character set.

#include <array>
#include <cstdint>

#include "ui/settings_record.h"

namespace lorvane::printer {

inline constexpr std::uint8_t other_chars_slot = 11;

// The single-line member of each family, in slot order, as the editor shows them.
inline constexpr std::array<std::uint8_t, 11> box_editor_chars = {
    0xDA, 0xBF, 0xC0, 0xD9, 0xC5, 0xB3, 0xC4, 0xC3, 0xB4, 0xC2, 0xC1};

// The slot that replaces each byte, or -1 for a byte that prints unchanged (0x00-0x7E). Each
// family of line-drawing bytes: its single-line form, the forms with double horizontal or
// double vertical lines, and the all-double form.
inline constexpr std::array<std::int8_t, 256> box_slots = [] {
  constexpr std::uint8_t families[11][4] = {
      {0xDA, 0xD5, 0xC9, 0xD6},  // top-left corners
      {0xBF, 0xB8, 0xBB, 0xB7},  // top-right corners
      {0xC0, 0xD4, 0xC8, 0xD3},  // bottom-left corners
      {0xD9, 0xBE, 0xBC, 0xBD},  // bottom-right corners
      {0xC5, 0xD8, 0xCE, 0xD7},  // crosses
      {0xB3, 0xBA, 0xB3, 0xBA},  // vertical lines (two members only)
      {0xC4, 0xCD, 0xC4, 0xCD},  // horizontal lines (two members only)
      {0xC3, 0xC6, 0xCC, 0xC7},  // tees opening right
      {0xB4, 0xB5, 0xB9, 0xB6},  // tees opening left
      {0xC2, 0xD1, 0xCB, 0xD2},  // tees opening down
      {0xC1, 0xCF, 0xCA, 0xD0},  // tees opening up
  };
  std::array<std::int8_t, 256> slots{};
  for (int byte = 0; byte < 256; ++byte) slots[byte] = byte < 0x7F ? -1 : other_chars_slot;
  for (int slot = 0; slot < 11; ++slot) {
    for (std::uint8_t member : families[slot]) slots[member] = static_cast<std::int8_t>(slot);
  }
  return slots;
}();

inline std::uint8_t translate_box_char(const std::array<std::uint8_t, 12>& user_box_chars,
                                       std::uint8_t byte) {
  const int slot = box_slots[byte];
  return slot < 0 ? byte : user_box_chars[static_cast<std::size_t>(slot)];
}

// The sample box of the settings screen: five rows of five characters, and while `box_mode` is
// 1 a sixth row of five copies of the other-characters slot.
struct BoxSample {
  std::array<std::array<std::uint8_t, 5>, 5> rows;
  bool has_other_row;
  std::array<std::uint8_t, 5> other_row;
};
BoxSample box_sample(const SettingsRecord& settings);

}  // namespace lorvane::printer
