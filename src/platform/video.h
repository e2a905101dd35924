#pragma once
// Text video memory and the BIOS video services: 80 x 25 cells of a code page 437 character and
// an attribute, the hardware cursor, rectangle scrolls and the attribute-bit-7 mode. A cell may
// also hold any Unicode character (the viewer shows files that are not code page 437).

#include <array>
#include <cstdint>

namespace lorvane::platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;

// `character` marks the right half of a wide character: the cell before it holds the character.
inline constexpr char32_t right_half = 0xFFFFFFFF;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  // 0: the cell shows the glyph of `ch`. Otherwise the character shown in its place (`ch` then
  // holds a stand-in byte for readers of bytes), or right_half.
  char32_t character = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What the adapter answers to the detection queries, in the order the program asks them.
struct AdapterAnswers {
  bool vga = false;              // video refresh control answered
  bool mcga = false;             // video addressing answered
  bool ega = false;              // EGA information answered
  bool colour_crtc = false;      // a CRT controller answered at 3D4h
  bool mono_crtc = false;        // a CRT controller answered at 3B4h
  bool hercules_status = false;  // the 3BAh status bit 7 ever read clear
  std::uint8_t hercules_id = 0;  // bits 4-6 of that reading
};

class Video {
 public:
  Video();

  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  // A cell by its byte offset in video memory, (row * 80 + col) * 2; wraps at the end of memory.
  Cell& at_offset(unsigned offset) { return cells_[(offset / 2) % cells_.size()]; }
  const std::array<Cell, screen_rows * screen_cols>& cells() const { return cells_; }

  // BIOS 02h / 03h.
  void set_cursor_position(int row, int col);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  // BIOS 01h: a start line with bit 5 set hides the cursor.
  void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line);
  bool cursor_visible() const { return (cursor_start_ & 0x20) == 0; }
  std::uint8_t cursor_start_line() const { return cursor_start_; }
  std::uint8_t cursor_end_line() const { return cursor_end_; }

  // BIOS 06h: scroll the rectangle up by `lines` (0 clears it), filling with blanks in `attr`.
  void scroll_up(int top, int left, int bottom, int right, int lines, std::uint8_t attr);
  // BIOS 08h, 09h and 0Ah at the hardware cursor.
  Cell read_at_cursor() const;
  void write_at_cursor(Cell cell, int count);
  void write_char_at_cursor(std::uint8_t ch, int count);

  // BIOS 10h/03h: true = attribute bit 7 blinks, false = it selects a bright background.
  void set_blink(bool blink) { blink_ = blink; }
  bool blink() const { return blink_; }

 private:
  static std::size_t index(int row, int col) {
    return static_cast<std::size_t>(row * screen_cols + col) % (screen_rows * screen_cols);
  }
  std::array<Cell, screen_rows * screen_cols> cells_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  std::uint8_t cursor_start_ = 6;
  std::uint8_t cursor_end_ = 7;
  bool blink_ = true;
};

}  // namespace lorvane::platform
