/*
 * Holds the 80 x 25 text screen as cells, along with the cursor position, cursor shape and blink
 * flag, and carries out the BIOS-style cursor, scroll and read/write requests on them. Lookups by
 * row and column and by byte offset both wrap around the cell array.
 */
#include "platform/video.h"

#include <algorithm>

namespace lorvane::platform {

Video::Video() {
  cells_.fill(Cell{});
}

void Video::set_cursor_position(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void Video::set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
  cursor_start_ = start_line;
  cursor_end_ = end_line;
}

void Video::scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
  top = std::clamp(top, 0, screen_rows - 1);
  bottom = std::clamp(bottom, 0, screen_rows - 1);
  left = std::clamp(left, 0, screen_cols - 1);
  right = std::clamp(right, 0, screen_cols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // Zero, a negative count or one covering the whole height all clear the rectangle, since every
  // source row then lies below bottom.
  if (lines <= 0 || lines >= height) lines = height;
  // Rows are filled top-down, so each source row, which is always below the row written, is still
  // unchanged when it is copied.
  for (int row = top; row <= bottom; ++row) {
    const int source = row + lines;
    for (int col = left; col <= right; ++col) {
      at(row, col) = source <= bottom ? at(source, col) : Cell{' ', attr};
    }
  }
}

Cell Video::read_at_cursor() const {
  return at(cursor_row_, cursor_col_);
}

void Video::write_at_cursor(Cell cell, int count) {
  unsigned offset = static_cast<unsigned>(cursor_row_ * screen_cols + cursor_col_) * 2;
  // The cursor does not move, and a count past the last cell wraps to the top of the screen.
  for (int i = 0; i < count; ++i, offset += 2) at_offset(offset) = cell;
}

void Video::write_char_at_cursor(std::uint8_t ch, int count) {
  unsigned offset = static_cast<unsigned>(cursor_row_ * screen_cols + cursor_col_) * 2;
  for (int i = 0; i < count; ++i, offset += 2) {
    Cell& cell = at_offset(offset);
    cell.ch = ch;
    // Clearing `character` makes the cell show the glyph of the new byte, and its attribute stays.
    cell.character = 0;
  }
}

}  // namespace lorvane::platform
