#pragma once
// Small screen helpers the screens share: boxes on the save stack, and keeping the window
// rectangle and colour of the caller.

#include <cstdint>
#include <string_view>

#include "ui/kit.h"
#include "ui/screen.h"

namespace lorvane::ui {

// Saves and clears the rectangle in `attr`; the window rectangle becomes the box.
inline void open_box(Kit& kit, int top, int left, int bottom, int right, std::uint8_t attr) {
  kit.screen.text_attr = attr;
  ui::set_window(kit.screen, top, left, bottom, right);
  ui::save_window(kit);
}

// The same, framed in the same colour.
inline void open_framed_box(Kit& kit, int top, int left, int bottom, int right, std::uint8_t attr) {
  open_box(kit, top, left, bottom, right, attr);
  ui::draw_frame(kit);
}

// Clears the rectangle in `attr` without saving it.
inline void clear_area(Kit& kit, int top, int left, int bottom, int right, std::uint8_t attr) {
  kit.screen.text_attr = attr;
  ui::set_window(kit.screen, top, left, bottom, right);
  ui::clear_window(kit);
}

// Writes one cell, keeping the cursor.
inline void put_cell_at(Kit& kit, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  kit.machine.video().at(row, col) = {ch, attr};
}

// Gives the cells of a row from `col` on the attribute, keeping their characters.
inline void paint_cells(Kit& kit, int row, int col, int count, std::uint8_t attr) {
  for (int i = 0; i < count; ++i) kit.machine.video().at(row, col + i).attr = attr;
}

}  // namespace lorvane::ui
