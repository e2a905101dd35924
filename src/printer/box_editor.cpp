/*
 * Lets the user retype the twelve replacement characters kept in the settings' user_box_chars, and
 * draws the settings screen's sample box from box_sample. edit_box_chars shows the eleven
 * single-line IBM characters in slot order in a framed box, reading one replacement for each. It
 * then asks for the other-characters slot.
 */
#include "printer/box_editor.h"

#include "print/box_chars.h"
#include "session/session.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printer {

namespace {

constexpr int char_row = 13;
constexpr int entry_row = 15;
constexpr int entry_col = 30;

// One character typed over the slot's present one; false when the entry was abandoned.
bool ask_slot(Session& p, std::uint8_t& slot) {
  ui::Kit& kit = p.kit;
  ui::put_cell_at(kit, entry_row, entry_col, slot, p.settings.attr_normal);
  kit.screen.text_attr = p.settings.attr_normal;
  kit.screen.cursor_row = entry_row;
  kit.screen.cursor_col = entry_col;
  ui::set_cursor(kit);
  ui::InputRecord record(1);
  ui::input_line(kit, record);
  if (record.abandoned()) return false;
  if (!record.text().empty()) slot = static_cast<std::uint8_t>(record.text()[0]);
  return true;
}

}  // namespace

void edit_box_chars(Session& p) {
  ui::Kit& kit = p.kit;
  const ui::WindowKeeper window(kit);
  const std::uint8_t normal = p.settings.attr_normal;
  ui::open_framed_box(kit, 12, 5, 17, 50, normal);
  kit.screen.win_left = 7;
  ui::put_text_at(kit, char_row, 7, "Change IBM Character\r\r                 to:", normal);
  ui::cursor_show(kit);

  auto& slots = p.settings.user_box_chars;
  bool abandoned = false;
  // The first abandoned entry stops the loop; slots already answered keep their new characters.
  for (std::size_t slot = 0; slot < box_editor_chars.size() && !abandoned; ++slot) {
    ui::put_cell_at(kit, char_row, entry_col, box_editor_chars[slot], normal);
    abandoned = !ask_slot(p, slots[slot]);
  }
  // The other-characters slot is asked only when all eleven were answered; its result needs no
  // check, as nothing follows it.
  if (!abandoned) {
    kit.screen.win_left = entry_col;
    ui::put_text_at(kit, char_row, entry_col, "Other characters\r       above 127", normal);
    ask_slot(p, slots[other_chars_slot]);
  }

  ui::restore_window(kit);
  ui::cursor_hide(kit);
}

void draw_box_sample(Session& p) {
  constexpr int top = 9;
  constexpr int left = 44;
  const BoxSample sample = box_sample(p.settings);
  const std::uint8_t attr = p.run.menu_attr;
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      ui::put_cell_at(p.kit, top + row, left + col, sample.rows[row][col], attr);
    }
  }
  // The IBM sample has no sixth row; blanking it keeps a user sample from staying behind.
  for (int col = 0; col < 5; ++col) {
    ui::put_cell_at(p.kit, top + 6, left + col, sample.other_row[col], attr);
  }
}

}  // namespace lorvane::printer
