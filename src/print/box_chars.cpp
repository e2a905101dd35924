/*
 * Builds the settings screen's sample box from the slot layout, taking characters from the user's
 * twelve slots when box_mode is 1 and from the editor's single-line set otherwise.
 */
#include "print/box_chars.h"

namespace lorvane::printer {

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
      // Positions marked -1 stay blank.
      if (slot >= 0) ch = user ? settings.user_box_chars[slot] : box_editor_chars[slot];
      sample.rows[row][col] = ch;
    }
  }
  sample.has_other_row = user;
  sample.other_row.fill(user ? settings.user_box_chars[other_chars_slot] : ' ');
  return sample;
}

}  // namespace lorvane::printer
