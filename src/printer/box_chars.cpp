#include "printer/box_chars.h"

namespace lorvane::printer {

namespace {

// Each family: its single-line form, the forms with double horizontal or double vertical lines,
// and the all-double form.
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

constexpr std::array<std::int8_t, 256> make_slots() {
  std::array<std::int8_t, 256> slots{};
  for (int byte = 0; byte < 256; ++byte) slots[byte] = byte < 0x7F ? -1 : other_chars_slot;
  for (int slot = 0; slot < 11; ++slot) {
    for (std::uint8_t member : families[slot]) slots[member] = static_cast<std::int8_t>(slot);
  }
  return slots;
}

constexpr std::array<std::int8_t, 256> slots = make_slots();

}  // namespace

int box_slot(std::uint8_t byte) {
  return slots[byte];
}

std::uint8_t translate_box_char(const std::array<std::uint8_t, 12>& user_box_chars,
                                std::uint8_t byte) {
  const int slot = slots[byte];
  return slot < 0 ? byte : user_box_chars[static_cast<std::size_t>(slot)];
}

ByteTable box_translation(const std::array<std::uint8_t, 12>& user_box_chars) {
  ByteTable table;
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = translate_box_char(user_box_chars, static_cast<std::uint8_t>(byte));
  }
  return table;
}

BoxSample box_sample(const SettingsRecord& settings) {
  // The sample drawn from the slots: corners, edges, tees and the cross.
  constexpr int layout[5][5] = {
      {0, 6, 9, 6, 1}, {5, -1, 5, -1, 5}, {7, 6, 4, 6, 8}, {5, -1, 5, -1, 5}, {2, 6, 10, 6, 3}};
  BoxSample sample{};
  const bool user = settings.box_mode == 1;
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      const int slot = layout[row][col];
      std::uint8_t ch = ' ';
      if (slot >= 0) ch = user ? settings.user_box_chars[slot] : box_editor_chars[slot];
      sample.rows[row][col] = ch;
    }
  }
  sample.has_other_row = user;
  sample.other_row.fill(user ? settings.user_box_chars[other_chars_slot] : ' ');
  return sample;
}

}  // namespace lorvane::printer
