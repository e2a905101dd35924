/*
 * Writes numbers, counts, dates and times as text at the screen cursor. Each function builds its
 * characters, and put_chars stores each byte in the cell at the cursor and moves the cursor on, so
 * calls made one after another write side by side.
 */
#include "browser/screen_numbers.h"

#include <string>

#include "ui/screen.h"

namespace lorvane::browser {

namespace {

void put_chars(ui::Kit& kit, std::string_view text) {
  for (const char ch : text) {
    ui::put_cell(kit, static_cast<std::uint8_t>(ch), ui::cell_offset(kit.screen));
    ui::cursor_advance(kit);
  }
}

}  // namespace

void put_number(ui::Kit& kit, std::uint16_t value, int digits, bool keep_zeros) {
  char positions[5];
  const int count = print::number_positions(value, digits, keep_zeros, positions);
  put_chars(kit, std::string_view(positions, static_cast<std::size_t>(count)));
}

int put_count(ui::Kit& kit, std::uint64_t value, int digits, int most) {
  std::string text = std::to_string(value);
  // A count with too many digits for `most` turns to nines (123456 with most 4 shows "9999"). The
  // left padding comes after that, so 42 with digits 6 shows "    42" and 6 is returned.
  if (static_cast<int>(text.size()) > most) text.assign(static_cast<std::size_t>(most), '9');
  if (static_cast<int>(text.size()) < digits) {
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), ' ');
  }
  put_chars(kit, text);
  return static_cast<int>(text.size());
}

void show_date(ui::Kit& kit, const print::DateFields& date) {
  put_chars(kit, print::date_text(date));
}

void show_time(ui::Kit& kit, const print::TimeFields& time) {
  put_chars(kit, print::time_text(time));
}

}  // namespace lorvane::browser
