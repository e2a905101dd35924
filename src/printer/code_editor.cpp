/*
 * Lets the user view and change the seven printer code strings of the settings. code_editor lists
 * each code with the codes it now holds, and pressing a line's letter opens edit_code_string on
 * the field code_field gives for that line. Esc or the right mouse button leaves. edit_code_string
 * reads decimal codes one at a time into the field's first bytes. When the string is ended, it
 * adds the terminator and redraws that line's summary.
 */
#include "printer/code_editor.h"

#include <array>
#include <optional>
#include <string>

#include "print/code_string.h"
#include "session/session.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printer {

namespace {

constexpr int first_line_row = 10;
constexpr int summary_col = 49;

// label, filler_count copies of filler and " SET AS:" make the line in the list; edit_label names
// the code in edit_code_string's box.
struct CodeLine {
  std::uint8_t key;
  std::string_view label;  // the key letter is its first character
  int filler_count;
  std::uint8_t filler;
  std::string_view edit_label;
};

// A line's index is also the index code_field is called with, and its row is first_line_row plus
// that index.
constexpr std::array<CodeLine, 7> code_lines = {{
    {'I', "Initialize code  ", 19, 0xF9, "Initializing code:          "},
    {'F', "FormFeed  ( usually 12) ", 12, 0xFA, "FormFeed   (12):            "},
    {'S', "Special  ( User's choice ) ", 9, 0xF9, "Special                     "},
    {'P', "Pica (normal) ", 22, 0xFA, "Pica (normal)               "},
    {'C', "Compress mode ", 22, 0xF9, "Compress mode               "},
    {'N', "Nlq (near letter quality) ", 10, 0xFA, "NLQ                         "},
    {'E', "End code ", 27, 0xF9, "End (send at end of print)  "},
}};

// A code right-aligned in three positions, leading zeros blank.
std::string three_digits(std::uint8_t value) {
  // A byte has at most three digits, so the padding never goes negative: 7 gives "  7", 200 gives
  // "200".
  std::string text = std::to_string(value);
  return std::string(3 - text.size(), ' ') + text;
}

void put_at(ui::Kit& kit, int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    ui::put_cell_at(kit, row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
  }
}

// The string's codes on its line of the code editor, as many as fit before column 77.
void show_summary(Session& p, std::span<const std::uint8_t> field, int row) {
  const std::uint8_t attr = p.settings.attr_normal;
  // The line is blanked first so a shorter new string leaves no old codes behind.
  put_at(p.kit, row, summary_col, std::string(30, ' '), attr);
  int col = summary_col;
  // Each code takes four columns from 49, so the check on 77 stops after seven codes (at 49 to
  // 73), before the ten-code limit.
  for (std::size_t i = 0; i < field.size() && i < 10; ++i) {
    if (field[i] == code_terminator || col >= 77) break;
    put_at(p.kit, row, col, three_digits(field[i]) + ' ', attr);
    col += 4;
  }
}

}  // namespace

void code_editor(Session& p) {
  ui::Kit& kit = p.kit;
  SettingsRecord& s = p.settings;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  ui::mouse_hide(kit);
  ui::open_box(kit, 6, 0, 19, 79, s.attr_normal);
  kit.screen.text_attr = p.run.menu_attr;
  ui::draw_frame(kit);

  std::string text = "PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST\r";
  for (const CodeLine& line : code_lines) {
    text += '\r';
    text += '\x01';
    text += line.label;
    text +=
        std::string(static_cast<std::size_t>(line.filler_count), static_cast<char>(line.filler));
    text += " SET AS:";
  }
  kit.screen.win_left = 3;
  ui::put_text_at(kit, 8, 3, text, s.attr_normal);
  for (std::size_t i = 0; i < code_lines.size(); ++i) {
    show_summary(p, code_field(s, i), first_line_row + static_cast<int>(i));
  }

  for (;;) {
    // The right mouse button leaves just as Esc does.
    if (kit.mouse.mouse_present != 0) {
      ui::mouse_poll(kit);
      if (kit.mouse.right_down != 0) break;
    }
    if (!ui::key_ready(kit)) {
      kit.machine.idle();
      continue;
    }
    // Upper-casing lets a lower-case letter select a line as well.
    const std::uint8_t key = ui::to_upper(platform::key_char(ui::read_key(kit)));
    if (key == 0x1B) break;
    for (std::size_t i = 0; i < code_lines.size(); ++i) {
      if (code_lines[i].key != key) continue;
      // The edit box opens one row below the chosen line, so top - 1 in edit_code_string is that
      // line's summary row.
      edit_code_string(p, code_field(s, i), code_lines[i].edit_label,
                       first_line_row + static_cast<int>(i) + 1);
    }
  }

  ui::mouse_wait_release(kit);
  ui::restore_window(kit);
  ui::mouse_show(kit);
}

void edit_code_string(Session& p, std::span<std::uint8_t> field, std::string_view label, int top) {
  ui::Kit& kit = p.kit;
  const std::uint8_t attr = p.settings.attr_highlight;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  ui::open_framed_box(kit, top, 3, top + 6, 69, attr);

  std::string present;
  for (std::size_t i = 0; i < field.size() && i < 10 && field[i] != code_terminator; ++i) {
    present += three_digits(field[i]) + ' ';
  }
  put_at(kit, top + 1, 5, present, attr);
  put_at(kit, top + 5, 5, "[Enter] on blank string when done.", attr);
  put_at(kit, top + 6, 5, "Enter 255 as 1st code to Deselect code to prn", attr);
  put_at(kit, top + 2, 5, std::string("Enter code #       in decimal for:  ") + std::string(label),
         attr);

  // Codes stay in the first bytes as they are typed; ending the string adds the terminator.
  std::size_t count = 0;
  bool end_string = false;
  for (;;) {
    const std::string number = std::to_string(count + 1);
    put_at(kit, top + 2, 17, std::string(2 - number.size(), ' ') + number, attr);
    // After max_code_bytes codes the string ends without another prompt, so the field needs room
    // for that many codes plus the terminator.
    if (count == max_code_bytes) {
      end_string = true;
      break;
    }
    put_at(kit, top + 3, 5, std::string(10, ' '), attr);
    kit.screen.text_attr = attr;
    kit.screen.cursor_row = static_cast<std::uint8_t>(top + 3);
    kit.screen.cursor_col = 5;
    ui::set_cursor(kit);
    ui::cursor_show(kit);
    ui::InputRecord record(3);
    ui::input_line(kit, record);
    ui::cursor_hide(kit);
    // Esc leaves the codes typed so far in the field's first bytes without writing a terminator or
    // redrawing the summary.
    if (record.abandoned()) break;
    std::optional<std::uint16_t> value;
    if (!record.text().empty()) {
      value = ui::parse_number(kit, record);
      // A number that does not parse asks again for the same code.
      if (!value) continue;
      // A value over 255 beeps and counts as a blank entry, ending the string: 300 typed as the
      // third code leaves a two-code string.
      if (*value > 255) {
        ui::beep(kit, ui::beep_warning);
        value.reset();
      }
    }
    // A blank entry ends the string; with no codes typed yet the field is left unchanged.
    if (!value) {
      end_string = count > 0;
      break;
    }
    field[count] = static_cast<std::uint8_t>(*value);
    // Each accepted code is echoed five columns after the one before.
    put_at(kit, top + 4, 5 + 5 * static_cast<int>(count), three_digits(field[count]), attr);
    ++count;
  }

  if (end_string) {
    field[count] = code_terminator;
    show_summary(p, field, top - 1);
  }
  ui::restore_window(kit);
}

}  // namespace lorvane::printer
