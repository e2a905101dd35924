/*
 * Writes character and attribute cells straight into the machine's video memory at byte offsets,
 * two bytes a cell and 80 cells a row, keeping ScreenState's cursor_row and cursor_col in step
 * with the hardware cursor where it moves it. put_text reads marked-up strings on top of put_cell.
 * Windows are rectangles in ScreenState. save_window and restore_window push and pop their cells
 * on save_stack, a chain of blocks linked by position that ends at a block whose link is 0.
 */
#include "ui/screen.h"

#include "ui/mouse.h"

namespace lorvane::ui {

namespace {

// Top, left, bottom, right, then the two-byte link to the next block.
constexpr int block_header = 6;

unsigned offset_of(int row, int col) {
  // Row 14, column 33 gives (1120 + 33) * 2 = 2306.
  return static_cast<unsigned>(row * 80 + col) * 2;
}

std::size_t next_block(const ScreenState& screen, std::size_t position) {
  return static_cast<std::size_t>(screen.save_stack[position + 4] | screen.save_stack[position + 5]
                                                                        << 8);
}

void set_next_block(ScreenState& screen, std::size_t position, std::size_t next) {
  screen.save_stack[position + 4] = static_cast<std::uint8_t>(next & 0xFF);
  screen.save_stack[position + 5] = static_cast<std::uint8_t>(next >> 8);
}

}  // namespace

void detect_video(Kit& kit) {
  const platform::BiosData& bios = kit.machine.bios();
  kit.screen.crt_status_port = static_cast<std::uint16_t>(bios.crt_base_port + 6);
  // Only when bits 4 and 5 of the equipment word are both set is 0xB000 chosen.
  kit.screen.video_segment = (bios.equipment_word & 0x30) == 0x30 ? 0xB000 : 0xB800;
}

void set_cursor(Kit& kit) {
  ScreenState& s = kit.screen;
  // Rows 128-255 count as negative and become 0 before the cursor moves.
  if (s.cursor_row >= 0x80) s.cursor_row = 0;
  kit.machine.video().set_cursor_position(s.cursor_row, s.cursor_col);
}

unsigned cell_offset(const ScreenState& screen) {
  return offset_of(screen.cursor_row, screen.cursor_col);
}

// snow_wait asks for the horizontal retrace before each write; this machine has no retrace to
// wait for, so the cell is stored at once either way.
unsigned put_cell(Kit& kit, std::uint8_t ch, unsigned offset) {
  // The screen state and hardware cursor are left alone; the returned offset lets calls chain.
  kit.machine.video().at_offset(offset) = {ch, kit.screen.text_attr};
  return offset + 2;
}

unsigned put_text(Kit& kit, std::string_view text, unsigned offset) {
  ScreenState& s = kit.screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == 0x00) break;
    // A line break recomputes the offset from the new cursor position, so later cells follow
    // cursor_row/cursor_col, not the offset passed in.
    if (byte == 0x0D) {
      s.cursor_col = s.win_left;
      ++s.cursor_row;
      offset = cell_offset(s);
      set_cursor(kit);
      continue;
    }
    if (byte == 0x01) {
      // A marker with nothing displayable behind it ends the string.
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      ++i;
      // Only the marked byte takes attr_highlight, and text_attr is put back at once: "\x01"
      // "Open" highlights only the O.
      const std::uint8_t normal = s.text_attr;
      s.text_attr = kit.settings.attr_highlight;
      offset = put_cell(kit, static_cast<std::uint8_t>(text[i]), offset);
      s.text_attr = normal;
    } else if (byte == ' ' && s.transparent_spaces) {
      offset += 2;
    } else {
      offset = put_cell(kit, byte, offset);
    }
    ++s.cursor_col;
    set_cursor(kit);
  }
  return offset;
}

unsigned put_text(Kit& kit, std::string_view text) {
  return put_text(kit, text, cell_offset(kit.screen));
}

void put_text_at(Kit& kit, int row, int col, std::string_view text, std::uint8_t attr) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  kit.screen.text_attr = attr;
  set_cursor(kit);
  put_text(kit, text);
}

void set_window(ScreenState& screen, int top, int left, int bottom, int right) {
  screen.win_top = static_cast<std::uint8_t>(top);
  screen.win_left = static_cast<std::uint8_t>(left);
  screen.win_bottom = static_cast<std::uint8_t>(bottom);
  screen.win_right = static_cast<std::uint8_t>(right);
}

void clear_window(Kit& kit) {
  const ScreenState& s = kit.screen;
  mouse_hide(kit);
  kit.machine.video().scroll_up(s.win_top, s.win_left, s.win_bottom, s.win_right, 0, s.text_attr);
  mouse_show(kit);
}

void clear_screen(Kit& kit) {
  // Ignores the window, text_attr and the mouse pointer: all 25 rows in 0x07.
  kit.machine.video().scroll_up(0, 0, 24, 79, 0, 0x07);
}

void draw_frame(Kit& kit) {
  ScreenState& s = kit.screen;
  const int top = s.win_top, left = s.win_left, bottom = s.win_bottom, right = s.win_right;
  mouse_hide(kit);
  // Edges first, corners last over their ends; a window under 3 cells wide or high gets no edge
  // between its corners.
  for (int row = top + 1; row <= bottom - 1; ++row) {
    put_cell(kit, frame_chars[4], offset_of(row, left));
    put_cell(kit, frame_chars[4], offset_of(row, right));
  }
  for (int col = left + 1; col <= right - 1; ++col)
    put_cell(kit, frame_chars[5], offset_of(top, col));
  for (int col = left + 1; col <= right - 1; ++col) {
    put_cell(kit, frame_chars[5], offset_of(bottom, col));
  }
  put_cell(kit, frame_chars[2], offset_of(top, left));
  put_cell(kit, frame_chars[3], offset_of(bottom, right));
  put_cell(kit, frame_chars[0], offset_of(top, right));
  put_cell(kit, frame_chars[1], offset_of(bottom, left));
  s.cursor_row = static_cast<std::uint8_t>(bottom);
  s.cursor_col = static_cast<std::uint8_t>(left);
  mouse_show(kit);
}

bool save_window(Kit& kit) {
  ScreenState& s = kit.screen;
  const int width = s.win_right - s.win_left + 1;
  const int height = s.win_bottom - s.win_top + 1;
  // An inverted rectangle, such as left beyond right, gives a width of 0 or less and saves
  // nothing.
  if (width <= 0 || height <= 0) return false;
  const auto cell_bytes = static_cast<std::size_t>(width * height * 2);

  // Walks the links from 0 to the free end; the zeroed stack starts with its free end at 0.
  std::size_t end = 0;
  while (next_block(s, end) != 0) end = next_block(s, end);
  // Room for this block and for the empty block that marks the new end.
  if (end + block_header + cell_bytes + block_header >= save_stack_size) return false;

  const platform::Video& video = kit.machine.video();
  std::size_t at = end + block_header;
  for (int row = s.win_top; row <= s.win_bottom; ++row) {
    for (int col = s.win_left; col <= s.win_right; ++col) {
      const platform::Cell cell = video.at(row, col);
      s.save_stack[at++] = cell.ch;
      s.save_stack[at++] = cell.attr;
    }
  }
  s.save_stack[end] = s.win_top;
  s.save_stack[end + 1] = s.win_left;
  s.save_stack[end + 2] = s.win_bottom;
  s.save_stack[end + 3] = s.win_right;
  // The new empty block at `at` only needs its link bytes written, as the 0 that marks the free
  // end.
  set_next_block(s, end, at);
  set_next_block(s, at, 0);

  mouse_hide(kit);
  kit.machine.video().scroll_up(s.win_top, s.win_left, s.win_bottom, s.win_right, 0, s.text_attr);
  mouse_show(kit);
  return true;
}

void restore_window(Kit& kit) {
  ScreenState& s = kit.screen;
  if (next_block(s, 0) == 0) return;
  // The last block is the one whose successor is the free end.
  std::size_t last = 0;
  while (next_block(s, next_block(s, last)) != 0) last = next_block(s, last);

  set_window(s, s.save_stack[last], s.save_stack[last + 1], s.save_stack[last + 2],
             s.save_stack[last + 3]);
  mouse_hide(kit);
  platform::Video& video = kit.machine.video();
  std::size_t at = last + block_header;
  for (int row = s.win_top; row <= s.win_bottom; ++row) {
    for (int col = s.win_left; col <= s.win_right; ++col) {
      video.at(row, col) = {s.save_stack[at], s.save_stack[at + 1]};
      at += 2;
    }
  }
  mouse_show(kit);
  // Zeroing its link makes this block the free end, which pops it.
  set_next_block(s, last, 0);
  s.cursor_row = s.win_bottom;
  s.cursor_col = s.win_left;
}

void cursor_hide(Kit& kit) {
  kit.machine.video().set_cursor_shape(0x20, 0);
}

void cursor_show(Kit& kit) {
  kit.machine.video().set_cursor_shape(6, 7);
}

unsigned cursor_advance(Kit& kit) {
  ScreenState& s = kit.screen;
  ++s.cursor_col;
  // No limit on rows: from row 24, column 79 the cursor goes to row 25.
  if (s.cursor_col > 79) {
    s.cursor_col = 0;
    ++s.cursor_row;
  }
  set_cursor(kit);
  return cell_offset(s);
}

void cursor_back(ScreenState& screen) {
  // Columns 128-255 count as negative and are not stepped back; (3, 0) becomes (2, 79).
  if (static_cast<std::int8_t>(screen.cursor_col) > 0) {
    --screen.cursor_col;
  } else if (screen.cursor_row != 0) {
    --screen.cursor_row;
    screen.cursor_col = 79;
  }
}

void remember_cell_attr(Kit& kit) {
  kit.screen.remembered_attr = kit.machine.video().read_at_cursor().attr;
}

void put_char_remembered_attr(Kit& kit, std::uint8_t ch) {
  kit.machine.video().write_at_cursor({ch, kit.screen.remembered_attr}, 1);
}

void next_foreground(ScreenState& screen) {
  screen.text_attr =
      static_cast<std::uint8_t>((screen.text_attr & 0xF0) | ((screen.text_attr + 1) & 0x0F));
}

void next_background(ScreenState& screen) {
  // Carries out of the byte: 0xF7 becomes 0x07.
  screen.text_attr = static_cast<std::uint8_t>(screen.text_attr + 0x10);
}

void paint_menu_row(Kit& kit, std::uint8_t attr) {
  const ScreenState& s = kit.screen;
  if (s.cursor_row < 4) return;
  platform::Video& video = kit.machine.video();
  for (int col = s.win_left; col < s.win_right; ++col) video.at(s.cursor_row, col).attr = attr;
}

void paint_menu_row(Kit& kit, int row, std::uint8_t attr) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  paint_menu_row(kit, attr);
}

}  // namespace lorvane::ui
