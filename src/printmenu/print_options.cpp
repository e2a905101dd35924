/*
 * Runs the print options screen for margins, page length and four text-handling switches, with two
 * number-entry dialogs. print_options opens a framed box, paints it with draw_screen, and turns
 * each key or click into a letter choice. The margin and page choices run a Dialog and then redraw
 * the whole screen. The compressed margins reuse the normal margin dialog by swapping the
 * compressed pair into the normal fields around the call. On leaving, the pointer limits, the
 * pointer position and the print menu's bar position are put back.
 */
#include "printmenu/print_options.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "browser/screen_numbers.h"
#include "printmenu/context.h"
#include "printmenu/print_menu.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

// Drawn from row 10 with the window's left edge at column 17; the doubled returns put the seven
// choices on rows 10 to 22, which the click table and show_state's rows depend on.
constexpr std::string_view screen_text =
    "[\x01"
    "C]ompress Marg.L:    R:    \r\r"
    "[\x01M]argins       L:    R:    \r\r"
    "[\x01P]age     length:    Skip:    \r\r"
    "[\x01S]mart mode\r\r"
    "[\x01L]inefeed strip\r\r"
    "[\x01T]rim leading spaces\r\r"
    "[\x01"
    "D]elete left margin";

// The highest page length and skip count kept; larger entries are cut down to this.
constexpr std::uint16_t page_limit = 255;
// Right margins above this are cut down to it.
constexpr std::uint16_t right_margin_limit = 32768;
// A nonzero right margin must exceed the left margin by more than this, or it is raised to left
// plus this.
constexpr std::uint16_t margin_gap = 20;

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

// Sets a flag of 1 to 0 and any other value to 1, and returns whether the flag is now 1.
bool flip(std::uint8_t& flag) {
  flag = flag == 1 ? 0 : 1;
  return flag == 1;
}

// A number in `digits` positions in text_attr, leading zeros blank; zero is all blanks.
void put_value(ui::Kit& kit, int row, int col, std::uint16_t value, int digits) {
  move_cursor(kit, row, col);
  browser::put_number(kit, value, digits, false);
}

void show_state(Context& p, int row, std::uint8_t field) {
  ui::CursorKeeper keep(p.kit);
  const ui::WindowKeeper window(p.kit);
  // Written at column 41 of the switch's row; only a value of exactly 1 reads as ON.
  ui::put_text_at(p.kit, row, 41, field == 1 ? " ON  " : " OFF ", p.settings.attr_normal);
}

void draw_screen(Context& p) {
  ui::Kit& kit = p.kit;
  const SettingsRecord& settings = p.settings;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  ui::mouse_hide(kit);
  // Covers the inner box that print_options opened; the numbers are drawn afterwards in
  // attr_normal.
  clear_area(kit, 8, 15, 23, 51, settings.attr_highlight);
  ui::draw_frame(kit);
  kit.screen.win_left = 17;
  ui::put_text_at(kit, 10, 17, screen_text, settings.attr_highlight);
  ui::put_text_at(kit, 8, 25, " [\x01R]eset  (\xFE) ", settings.attr_mark);
  show_state(p, 16, settings.smart_mode);
  show_state(p, 18, settings.linefeed_strip);
  show_state(p, 20, settings.trim_leading_spaces);
  show_state(p, 22, settings.delete_left_margin);
  kit.screen.text_attr = settings.attr_normal;
  put_value(kit, 10, 35, settings.compress_left_margin, 3);
  put_value(kit, 10, 41, settings.compress_right_margin, 5);
  put_value(kit, 12, 35, settings.left_margin, 3);
  put_value(kit, 12, 41, settings.right_margin, 5);
  put_value(kit, 14, 35, settings.page_length, 3);
  put_value(kit, 14, 44, settings.skip_lines, 3);
}

// The shadow and the frame of a dialog, and the question in it.
class Dialog {
 public:
  // The first box, one row down and one column right, is the shadow in attr_mark; the dialog is
  // drawn over it. The destructor's two restore_window calls match these two boxes, and after its
  // body window_ and then keep_ are destroyed.
  explicit Dialog(Context& p) : p_(p), keep_(p.kit), window_(p.kit) {
    open_box(p.kit, 11, 21, 16, 61, p.settings.attr_mark);
    open_box(p.kit, 10, 20, 15, 60, p.settings.attr_normal);
  }
  ~Dialog() {
    ui::restore_window(p_.kit);
    ui::restore_window(p_.kit);
  }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Clears and frames the dialog, shows the question on `question_row` and the value.
  void show(int question_row, std::string_view question, std::uint16_t value, int digits) {
    ui::Kit& kit = p_.kit;
    const std::uint8_t attr = p_.settings.attr_normal;
    clear_area(kit, 10, 20, 15, 60, attr);
    ui::draw_frame(kit);
    kit.screen.win_left = 25;
    ui::put_text_at(kit, question_row, 25, question, attr);
    ui::put_text_at(kit, 14, 25, "Set at:", attr);
    ui::put_text_at(kit, 15, 25, "[Esc] to leave", attr);
    // Zero shows as a digit here.
    put_value(kit, 14, 33, value, digits);
    // put_value leaves a zero blank, so a single 0 is written in the last digit cell, for example
    // column 35 when there are three digits.
    if (value == 0) ui::put_text_at(kit, 14, 33 + digits - 1, "0", attr);
  }

  // The entry at row 13, column 34: nothing when Esc abandoned it, 0 entries typed as empty.
  struct Entry {
    bool abandoned = false;
    bool empty = false;
    std::optional<std::uint16_t> value;  // a number parse_number accepted
  };
  // Clears `maximum` cells from column 34 and reads a line into an InputRecord sized by `maximum`.
  // When parse_number rejects the text, value stays empty, and both dialogs then ask again.
  Entry ask(std::uint8_t maximum) {
    ui::Kit& kit = p_.kit;
    {
      const ui::WindowKeeper field(kit);
      clear_area(kit, 13, 34, 13, 34 + maximum - 1, p_.settings.attr_normal);
    }
    kit.screen.text_attr = p_.settings.attr_normal;
    move_cursor(kit, 13, 34);
    ui::cursor_show(kit);
    ui::InputRecord record(maximum);
    ui::input_line(kit, record);
    ui::cursor_hide(kit);
    Entry entry;
    entry.abandoned = record.abandoned();
    entry.empty = !entry.abandoned && record.count() == 0;
    if (!entry.abandoned && !entry.empty) entry.value = ui::parse_number(kit, record);
    return entry;
  }

 private:
  Context& p_;
  ui::CursorKeeper keep_;
  ui::WindowKeeper window_;
};

// Redraws the options screen after the dialog so any changed numbers appear.
void redraw_after(Context& p, void (*dialog)(Context&)) {
  dialog(p);
  draw_screen(p);
}

// The compressed pair is swapped into the normal fields, edited there, copied back, and the normal
// pair is restored. The same cap and the same 20-column gap therefore apply to it.
void compress_margins_dialog(Context& p) {
  SettingsRecord& settings = p.settings;
  const std::uint16_t left = settings.left_margin;
  const std::uint16_t right = settings.right_margin;
  settings.left_margin = settings.compress_left_margin;
  settings.right_margin = settings.compress_right_margin;
  margins_dialog(p);
  settings.compress_left_margin = settings.left_margin;
  settings.compress_right_margin = settings.right_margin;
  settings.left_margin = left;
  settings.right_margin = right;
}

}  // namespace

void print_options(Context& p) {
  ui::Kit& kit = p.kit;
  const SettingsRecord& settings = p.settings;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  // A copy of the mouse state, used to put back the limits and the pointer on leaving.
  const ui::MouseState mouse = kit.mouse;
  const int selected = p.print_menu.selected;

  open_framed_box(kit, 7, 14, 24, 52, settings.attr_mark);
  open_box(kit, 8, 15, 23, 51, settings.attr_highlight);
  // With these limits a click's row falls in 8 to 22, so row - 10 stays inside the 13-entry table.
  ui::mouse_set_limits(kit, 16 * 8, 50 * 8, 8 * 8, 22 * 8);
  kit.mouse.mouse_x = 16 * 8;
  kit.mouse.mouse_y = 10 * 8;
  ui::mouse_move_to(kit);
  ui::mouse_show(kit);
  draw_screen(p);

  for (bool open = true; open;) {
    ui::mouse_wait_release(kit);
    ui::mouse_show(kit);
    const platform::KeyCode key = ui::wait_key(kit);
    std::uint8_t choice = 0;
    // A key gives its upper-case letter and the right button acts as Esc. A left click picks by
    // row: rows 10 to 22 go through the table, whose zeros on odd rows fall to the default and do
    // nothing, and column 36 of row 8 means Reset.
    if (kit.keys.key_waiting) {
      choice = ui::to_upper(platform::key_char(key));
    } else if (kit.mouse.right_down == 1) {
      choice = 0x1B;
    } else {
      const int row = (kit.mouse.mouse_y + 7) / 8;
      const int col = (kit.mouse.mouse_x + 7) / 8;
      static constexpr char row_choices[] = {'C', 0, 'M', 0, 'P', 0, 'S', 0, 'L', 0, 'T', 0, 'D'};
      if (row == 8 && col == 36) {
        choice = 'R';
      } else if (row >= 10 && row <= 22) {
        choice = static_cast<std::uint8_t>(row_choices[row - 10]);
      }
    }
    switch (choice) {
      case 0x1B:
        open = false;
        break;
      case 'R':
        // Reset changes the stored values directly, so the whole screen is redrawn.
        reset_print_options(p);
        draw_screen(p);
        break;
      case 'C':
        redraw_after(p, compress_margins_dialog);
        break;
      case 'M':
        redraw_after(p, margins_dialog);
        break;
      case 'P':
        redraw_after(p, page_dialog);
        break;
      case 'S':
        // The switches repaint their own state, so no redraw follows.
        toggle_smart_mode(p);
        break;
      case 'L':
        toggle_linefeed_strip(p);
        break;
      case 'T':
        toggle_trim(p);
        break;
      case 'D':
        toggle_delete_left_margin(p);
        break;
      default:
        break;
    }
  }

  ui::mouse_hide(kit);
  ui::restore_window(kit);
  // One restore for each of the two boxes opened at entry.
  ui::restore_window(kit);
  // The bar margins are repainted unless menu_bar_request is menu_code::help.
  if (p.run.menu_bar_request != menu_code::help) show_bar_margins(p);
  p.print_menu.selected = selected;
  ui::mouse_set_limits(kit, mouse.x_min, mouse.x_max, mouse.y_min, mouse.y_max);
  kit.mouse.mouse_x = mouse.mouse_x;
  kit.mouse.mouse_y = mouse.mouse_y;
  ui::mouse_move_to(kit);
  ui::mouse_show(kit);
}

void margins_dialog(Context& p) {
  SettingsRecord& settings = p.settings;
  Dialog dialog(p);
  // Left margin: Esc or an empty entry keeps the old value, and a rejected number asks again.
  for (;;) {
    dialog.show(11, "Enter Left  Margin ( 0 for none )", settings.left_margin, 3);
    const Dialog::Entry entry = dialog.ask(3);
    if (entry.abandoned || entry.empty) break;
    if (entry.value) {
      settings.left_margin = *entry.value;
      break;
    }
  }
  // Right margin: Esc keeps it, an empty entry beeps and asks again, and a value over 32768 is cut
  // to 32768.
  for (;;) {
    dialog.show(12, "Enter Right Margin ( 0 for none )", settings.right_margin, 5);
    const Dialog::Entry entry = dialog.ask(5);
    if (entry.abandoned) break;
    if (entry.value) {
      settings.right_margin = std::min(*entry.value, right_margin_limit);
      break;
    }
    if (entry.empty) ui::beep(p.kit, ui::beep_warning);
  }
  // A nonzero right margin that is not beyond left + 20 is raised to it: left 10 with right 25
  // gives right 30. Zero, meaning none, is left alone.
  const std::uint16_t least = static_cast<std::uint16_t>(settings.left_margin + margin_gap);
  if (settings.right_margin != 0 && settings.right_margin <= least) settings.right_margin = least;
}

void page_dialog(Context& p) {
  SettingsRecord& settings = p.settings;
  Dialog dialog(p);
  for (;;) {
    dialog.show(11, "Enter Printer's Lines per Page", settings.page_length, 3);
    const Dialog::Entry entry = dialog.ask(3);
    // Page length: Esc or an empty entry keeps it, and values over 255 become 255.
    if (entry.abandoned || entry.empty) break;
    if (entry.value) {
      settings.page_length = std::min(*entry.value, page_limit);
      break;
    }
  }
  for (;;) {
    dialog.show(12, "Enter lines to skip. (usually 8)", settings.skip_lines, 3);
    const Dialog::Entry entry = dialog.ask(3);
    if (entry.abandoned) break;
    if (entry.value) {
      settings.skip_lines = std::min(*entry.value, page_limit);
      break;
    }
    // An empty entry is refused like a bad number: only Esc or a number leaves.
    if (entry.empty) ui::beep(p.kit, ui::beep_warning);
  }
  // Skip lines never exceed the page length, which is raised to match if needed;
  // lines_per_page_printed is their difference. For example, 66 and 8 give 58, and a length of 60
  // with a skip of 70 becomes 70 with 0 printed.
  if (settings.skip_lines > settings.page_length) settings.page_length = settings.skip_lines;
  settings.lines_per_page_printed =
      static_cast<std::uint16_t>(settings.page_length - settings.skip_lines);
}

// The defaults keep lines_per_page_printed equal to page_length minus skip_lines, 66 - 8 = 58, as
// page_dialog would compute it.
void reset_print_options(Context& p) {
  SettingsRecord& settings = p.settings;
  settings.left_margin = 0;
  settings.compress_left_margin = 0;
  settings.right_margin = 80;
  settings.compress_right_margin = 132;
  settings.smart_mode = 1;
  settings.linefeed_strip = 0;
  settings.lines_per_page_printed = 58;
  settings.page_length = 66;
  settings.skip_lines = 8;
  settings.delete_left_margin = 0;
  settings.trim_leading_spaces = 0;
}

void toggle_smart_mode(Context& p) {
  flip(p.settings.smart_mode);
  show_state(p, 16, p.settings.smart_mode);
}

void toggle_linefeed_strip(Context& p) {
  flip(p.settings.linefeed_strip);
  show_state(p, 18, p.settings.linefeed_strip);
}

void toggle_trim(Context& p) {
  SettingsRecord& settings = p.settings;
  // Trim and delete-left-margin exclude each other: turning one on clears the other, and both rows
  // are repainted either way.
  if (flip(settings.trim_leading_spaces)) settings.delete_left_margin = 0;
  show_state(p, 20, settings.trim_leading_spaces);
  show_state(p, 22, settings.delete_left_margin);
}

void toggle_delete_left_margin(Context& p) {
  SettingsRecord& settings = p.settings;
  if (flip(settings.delete_left_margin)) settings.trim_leading_spaces = 0;
  show_state(p, 20, settings.trim_leading_spaces);
  show_state(p, 22, settings.delete_left_margin);
}

}  // namespace lorvane::printmenu
