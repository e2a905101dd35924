#pragma once
// The text screen: cells written straight into video memory, marked-up strings, windows,
// double-line frames and the stack of saved screen regions.
//
// A marked-up string ends at 0x00 (or at the end of the view); 0x0D breaks the line to
// win_left on the next row; 0x01 shows the next byte in attr_highlight. Beware of C++ hex
// escapes: "\x01A" is the single byte 0x1A, write "\x01" "A".

#include <cstdint>
#include <string_view>

#include "ui/kit.h"

namespace lorvane::ui {

// The six frame characters: top-right, bottom-left, top-left, bottom-right, vertical, horizontal.
inline constexpr std::uint8_t frame_chars[6] = {0xBB, 0xC8, 0xC9, 0xBC, 0xBA, 0xCD};

// Video segment and CRT status port from the BIOS data area.
void detect_video(Kit& kit);

// Moves the hardware cursor to cursor_row/cursor_col; a negative row (128-255) becomes 0 first.
void set_cursor(Kit& kit);
// (cursor_row * 80 + cursor_col) * 2.
unsigned cell_offset(const ScreenState& screen);
// Writes `ch` in text_attr at the offset; returns the offset of the next cell.
unsigned put_cell(Kit& kit, std::uint8_t ch, unsigned offset);
// Writes a marked-up string from the offset, keeping cursor_row/cursor_col and the hardware
// cursor in step; returns the offset behind the last cell.
unsigned put_text(Kit& kit, std::string_view text, unsigned offset);
// The same from the cursor position.
unsigned put_text(Kit& kit, std::string_view text);
// Moves the cursor to (row, col), makes `attr` the text_attr and writes the marked-up string.
void put_text_at(Kit& kit, int row, int col, std::string_view text, std::uint8_t attr);

void set_window(ScreenState& screen, int top, int left, int bottom, int right);
// Blanks the window rectangle in text_attr.
void clear_window(Kit& kit);
// Blanks the whole screen white on black.
void clear_screen(Kit& kit);
// A double-line frame on the border cells of the window rectangle, in text_attr; leaves
// cursor_row/cursor_col at the last corner written.
void draw_frame(Kit& kit);
// Pushes the window rectangle's cells on the save stack and clears it in text_attr; when the
// stack has no room nothing is saved or cleared and false is returned.
bool save_window(Kit& kit);
// Pops the last saved region and writes it back; the window rectangle becomes the region's and
// the cursor stands at the start of its last row. Nothing happens on an empty stack.
void restore_window(Kit& kit);

void cursor_hide(Kit& kit);
void cursor_show(Kit& kit);  // an underline
// One cell on (wrapping from column 79 to the next row), set_cursor; returns the new offset.
unsigned cursor_advance(Kit& kit);
// One cell back, to column 79 of the row above from column 0; nothing at the top-left corner.
void cursor_back(ScreenState& screen);

// The attribute of the cell under the hardware cursor, kept for put_char_remembered_attr.
void remember_cell_attr(Kit& kit);
void put_char_remembered_attr(Kit& kit, std::uint8_t ch);
void next_foreground(ScreenState& screen);  // low nibble + 1, modulo 16
void next_background(ScreenState& screen);  // high nibble + 1, modulo 16

// The cells of row cursor_row from win_left to win_right - 1 take `attr`, keeping their
// characters; rows 0-3 (the menu bar) are never painted.
void paint_menu_row(Kit& kit, std::uint8_t attr);
// The same for `row`, which becomes cursor_row.
void paint_menu_row(Kit& kit, int row, std::uint8_t attr);

// Keeps cursor_row/cursor_col and puts them back, with set_cursor, when it goes out of scope.
class CursorKeeper {
 public:
  explicit CursorKeeper(Kit& kit)
      : kit_(kit), row_(kit.screen.cursor_row), col_(kit.screen.cursor_col) {}
  ~CursorKeeper() {
    kit_.screen.cursor_row = row_;
    kit_.screen.cursor_col = col_;
    set_cursor(kit_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  Kit& kit_;
  std::uint8_t row_;
  std::uint8_t col_;
};

// Keeps the window rectangle and text_attr and puts them back when it goes out of scope.
class WindowKeeper {
 public:
  explicit WindowKeeper(Kit& kit)
      : screen_(kit.screen),
        top_(screen_.win_top),
        left_(screen_.win_left),
        bottom_(screen_.win_bottom),
        right_(screen_.win_right),
        attr_(screen_.text_attr) {}
  ~WindowKeeper() {
    set_window(screen_, top_, left_, bottom_, right_);
    screen_.text_attr = attr_;
  }
  WindowKeeper(const WindowKeeper&) = delete;
  WindowKeeper& operator=(const WindowKeeper&) = delete;

 private:
  ScreenState& screen_;
  std::uint8_t top_, left_, bottom_, right_, attr_;
};

}  // namespace lorvane::ui
