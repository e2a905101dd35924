/*
 * The file screen's drawing and its key loop. file_screen paints the cursor bar, title and
 * information line, then waits for a key or a mouse click. Clicks on the menu bar, status line or
 * slot area become keys or actions, and act_on_key turns each key into a cursor move, a tag
 * change, a settings flip or an Open request sent through the Opener callback. An Action whose
 * outcome is finish ends the loop and returns its command byte, while next_pass paints and waits
 * again. Drawing helpers write cells straight to video memory or through the kit's window, setting
 * text_attr and the window first; CursorKeeper puts the cursor back afterwards.
 */
#include "browser/file_screen.h"

#include <string>

#include "browser/context.h"
#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/screen_numbers.h"
#include "print/dates.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::browser {

namespace {

using platform::KeyCode;

constexpr std::uint8_t info_directory_attr = 0x70;  // black on grey
constexpr KeyCode key_f2 = 0x3C00;
constexpr KeyCode key_f4 = 0x3E00;
constexpr KeyCode key_f5 = 0x3F00;
constexpr KeyCode key_f8 = 0x4200;
constexpr KeyCode key_f9 = 0x4300;

// Writes into video memory directly, so neither the kit's cursor nor its window moves.
void put_cell_at(Context& p, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  p.machine.video().at(row, col) = {ch, attr};
}

// text_attr and the window keep these values after the call, for whatever is written next.
void clear_area(Context& p, int top, int left, int bottom, int right, std::uint8_t attr) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = attr;
  ui::set_window(s, top, left, bottom, right);
  ui::clear_window(p.kit);
}

void move_cursor(Context& p, int row, int col) {
  p.kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  p.kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(p.kit);
}

// Any nonzero value becomes 0 and 0 becomes 1, so a stored 2 flips to 0 and the call returns
// false.
bool flip(std::uint8_t& flag) {
  flag = flag == 0 ? 1 : 0;
  return flag != 0;
}

// A status-line indicator: attr_cursor while its option is on.
void show_indicator(Context& p, int col, std::uint8_t ch, bool on) {
  // Row 24 is the status line; an option that is off uses attr_highlight, the same attribute
  // draw_status_line gives the whole row.
  put_cell_at(p, 24, col, ch, on ? p.settings.attr_cursor : p.settings.attr_highlight);
}

void show_blink_indicator(Context& p) {
  // Lit whenever bit 0x80 of attr_cursor is set, which is the bit flip_bar_blink toggles.
  show_indicator(p, 70, 0x0F, (p.settings.attr_cursor & 0x80) != 0);
}

void show_line_numbers_indicator(Context& p) {
  show_indicator(p, 76, '#', p.settings.line_numbers != 0);
}

void show_filter_indicator(Context& p) {
  show_indicator(p, 78, 0x15, p.settings.filter_on != 0);
}

void show_box_mode(Context& p) {
  // Both texts are 25 cells plus the final byte, so each one fully overwrites the other when the
  // mode flips.
  const char* text =
      p.settings.box_mode != 0 ? "User Defined Box Graphics\xBA" : "IBM Box Graphics         \xBA";
  ui::put_text_at(p.kit, 24, 43, text, p.settings.attr_highlight);
}

// A framed message for 90 hundredths of a second.
void flash_message(Context& p, int top, int left, int bottom, int right, int row, int col,
                   const char* text, std::uint8_t attr, bool with_beep) {
  ui::CursorKeeper keep(p.kit);
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = attr;
  ui::set_window(s, top, left, bottom, right);
  // The area under the window is saved before the frame is drawn, so restore_window can put the
  // list back after the delay.
  ui::save_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, row, col, text, attr);
  if (with_beep) ui::beep(p.kit, ui::beep_normal);
  ui::delay(p.kit, 90);
  ui::restore_window(p.kit);
}

void flip_line_numbers(Context& p) {
  const bool on = flip(p.settings.line_numbers);
  show_line_numbers_indicator(p);
  flash_message(p, 20, 40, 22, 64, 21, 43, on ? "Line numbering on:" : "Line numbering off:",
                on ? p.settings.attr_cursor : p.settings.attr_highlight, true);
}

void flip_mouse_buttons(Context& p) {
  const bool reversed = flip(p.settings.mouse_reversed);
  flash_message(p, 10, 25, 14, 55, 12, 27,
                reversed ? " MOUSE BUTTONS REVERSE" : "MOUSE BUTTONS SET NORMAL",
                p.settings.attr_normal, false);
}

void flip_bar_blink(Context& p) {
  // The XOR toggles bit 0x80 of attr_cursor, and the bar is redrawn at once so the change shows
  // before the next pass.
  p.settings.attr_cursor ^= 0x80;
  show_blink_indicator(p);
  draw_cursor_bar(p, p.settings.attr_cursor);
}

bool on_tagged(const Context& p) {
  return model::is_tag(model::mark_of(p.file_list.at_cursor()));
}

void draw_title(Context& p) {
  ui::CursorKeeper keep(p.kit);
  ui::put_text_at(p.kit, 0, 1, " LORVANE V6.6 ", p.settings.attr_mark);
}

// "Copies:" and the count of the tagged entry under the bar, in place of the title.
void show_copies(Context& p) {
  ui::CursorKeeper keep(p.kit);
  // Columns 0 to 16 of row 0 are cleared first, so no part of the title is left around the shorter
  // text. The count then takes five cells starting at column 9.
  clear_area(p, 0, 0, 0, 16, p.settings.attr_mark);
  ui::put_text_at(p.kit, 0, 1, "Copies:", p.settings.attr_mark);
  move_cursor(p, 0, 9);
  put_number(p.kit, p.file_list.copies(), 5, false);
}

void draw_margins(Context& p) {
  const SettingsRecord& settings = p.settings;
  const bool compressed = settings.compress_on != 0;
  // The compressed margins are shown whenever compress_on is set, and the highlight attribute
  // marks that mode.
  const std::uint16_t left = compressed ? settings.compress_left_margin : settings.left_margin;
  const std::uint16_t right = compressed ? settings.compress_right_margin : settings.right_margin;
  p.kit.screen.text_attr = compressed ? settings.attr_highlight : settings.attr_normal;
  move_cursor(p, 3, 3);
  // The left margin has only two cells, so any value above 99 is shown as 99 (150 shows as 99).
  // The right margin gets five cells.
  put_number(p.kit, left > 99 ? 99 : left, 2, false);
  move_cursor(p, 3, 9);
  put_number(p.kit, right, 5, false);
}

std::string menu_bar_text() {
  // These are the columns where the separators of the middle row meet the rules above and below
  // it. Column 38 takes a byte of its own in the top rule, and the same column also gets its own
  // cells on rows 0 and 1 from draw_menu_and_status and file_screen.
  static constexpr int junctions[] = {15, 23, 31, 38, 48, 54, 61, 68};
  std::string top(80, '\xCD');
  std::string bottom(80, '\xCD');
  top[0] = '\xCC';
  top[79] = '\xB9';
  bottom[0] = '\xC8';
  bottom[79] = '\xBC';
  for (int col : junctions) {
    top[static_cast<std::size_t>(col)] = col == 38 ? '\xCE' : '\xCB';
    bottom[static_cast<std::size_t>(col)] = '\xCA';
  }
  // The literal is split so that each hex escape ends where intended; in "\x01" "File", for
  // example, the F would otherwise be read as part of the escape.
  const std::string middle =
      "\xBAL:    R:      \xBA \x01V"
      "iew  \xBA \x01P"
      "rint \xBA \x01"
      "File \xBA \x01X Drive \xBA \x01"
      "Dir \xBA \x01S"
      "et  \xBA \x01H"
      "elp \xBA \x01Q"
      "uit Lv  \xBA ";
  return top + "\r" + middle + "\r" + bottom + " ";
}

// A size in `cells` cells: as it is when it fits, else in K, M or G with the unit's letter last.
void put_size(Context& p, std::uint64_t value, int high_cells, bool exact_fits) {
  ui::Kit& kit = p.kit;
  if (exact_fits) {
    // Each put_number takes a 16-bit value, so the size is printed as value / 10000 and then the
    // low four digits. At the threshold 655,359,999 used by show_entry_info, the high part is
    // 65535, the largest value that fits.
    put_number(kit, static_cast<std::uint16_t>(value / 10000), high_cells, false);
    put_number(kit, static_cast<std::uint16_t>(value % 10000), 4, true);
    return;
  }
  std::uint64_t limit = 1;
  // Count the digits left once one cell is given to the unit letter: with high_cells 5 the limit
  // is 10^8, and with 4 it is 10^7.
  for (int i = 0; i < high_cells - 1 + 4; ++i) limit *= 10;
  char unit = 'K';
  // Divide by 1024 until the value fits under the limit, moving the letter on each time. Example:
  // 700,000,000 bytes gives 683,593 in K, which prints as 68, then 3593, then K. If the value is
  // still too large after T, it is clamped to limit - 1.
  value /= 1024;
  for (const char next : {'M', 'G', 'T'}) {
    if (value < limit) break;
    value /= 1024;
    unit = next;
  }
  if (value >= limit) value = limit - 1;
  put_number(kit, static_cast<std::uint16_t>(value / 10000), high_cells - 1, false);
  put_number(kit, static_cast<std::uint16_t>(value % 10000), 4, true);
  ui::put_text(kit, std::string(1, unit));
}

// next_pass makes file_screen paint and wait again. finish ends file_screen and returns command. A
// default-built Action ({}) is next_pass with command 0.
enum class Outcome : std::uint8_t { next_pass, finish };

struct Action {
  Outcome outcome = Outcome::next_pass;
  std::uint8_t command = 0;
};

Action finish(std::uint8_t command) {
  return {Outcome::finish, command};
}

// Space: tag the entry under the bar and, with automatic advance, step on.
void tag_and_advance(Context& p, bool from_mouse) {
  if (p.file_list.page_count == 0) {
    // Nothing to tag; a right button held over the empty list must not spin the screen's loop.
    ui::mouse_wait_release(p.kit);
    return;
  }
  toggle_tag(p);
  if (p.settings.auto_advance == 0) {
    ui::mouse_wait_release(p.kit);
    return;
  }
  // With automatic advance there is no wait for release, so a held right button keeps tagging the
  // entries below it; file_screen paces this with scroll_delay.
  move_down(p);
  if (from_mouse) {
    // Moves the pointer onto the new cursor cell at 8 pixels per cell, the same scale file_screen
    // uses when it turns pixels into cells.
    p.kit.mouse.mouse_x = static_cast<std::uint16_t>(p.kit.screen.cursor_col * 8);
    p.kit.mouse.mouse_y = static_cast<std::uint16_t>(p.kit.screen.cursor_row * 8);
    ui::mouse_move_to(p.kit);
  }
}

void ask_copies(Context& p) {
  ui::CursorKeeper keep(p.kit);
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_mark;
  ui::set_window(s, 1, 5, 3, 27);
  ui::save_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, 2, 6, "How many copies?", p.settings.attr_mark);
  // When enter_number gives no value, the copies stay as they were.
  if (const auto value = ui::enter_number(p.kit, 2, 23, 3, 99)) {
    p.file_list.set_copies(static_cast<std::uint8_t>(*value));
  }
  ui::restore_window(p.kit);
}

Action page_down(Context& p) {
  // The menu and status are redrawn because draw_menu_and_status shows the Page Dn label and the
  // ROOT line according to the new page.
  show_next_page(p);
  draw_menu_and_status(p);
  draw_title_line(p);
  return finish(0);
}

// Step 7 of the loop: one key.
Action act_on_key(Context& p, const Opener& open, KeyCode key, bool from_mouse) {
  SettingsRecord& settings = p.settings;
  FileScreenState& state = p.file_screen_state;
  // Cursor and page keys are matched by scan code alone, so the character byte of these keys does
  // not matter.
  switch (platform::key_scan(key)) {
    case platform::key_scan(platform::key::right):
      move_right(p);
      return {};
    case platform::key_scan(platform::key::left):
      move_left(p);
      return {};
    case platform::key_scan(platform::key::down):
      move_down(p);
      return {};
    case platform::key_scan(platform::key::up):
      move_up(p);
      return {};
    case platform::key_scan(platform::key::home):
      move_home(p);
      return {};
    case platform::key_scan(platform::key::end):
      move_end(p);
      return {};
    case platform::key_scan(platform::key::page_down):
      return page_down(p);
    case platform::key_scan(key_f8):
      open(Open::inspection);
      return finish(0);
    default:
      break;
  }

  // Upper-casing the character makes 'q' and 'Q' give the same command.
  const std::uint8_t ch = ui::to_upper(platform::key_char(key));
  switch (ch) {
    case ' ':
      tag_and_advance(p, from_mouse);
      return {};
    case 0x09:
      toggle_all_tags(p);
      return finish(ch);
    case '0':
    case '1':
    case '2':
    case '3':
      // Sets the print mode directly and returns next_pass, so the loop stays on this screen.
      settings.print_mode = static_cast<std::uint8_t>(ch - '0');
      draw_menu_and_status(p);
      draw_title_line(p);
      return {};
    case '#':
      // Two toggles leave the tag state unchanged while redrawing its marker; the copies prompt
      // appears only when the entry is tagged.
      toggle_tag(p);
      toggle_tag(p);
      if (on_tagged(p)) ask_copies(p);
      return finish(ch);
    case 'Q':
    case 0x1B:
      return finish(0x1B);
    case 0x02:  // Ctrl-B
      flip_mouse_buttons(p);
      return finish(ch);
    case 0x06:  // Ctrl-F
      flip(settings.filter_on);
      show_filter_indicator(p);
      return finish(ch);
    case 0x0E:  // Ctrl-N
      flip_line_numbers(p);
      return finish(ch);
    case 0x10:  // Ctrl-P: print with a page range
      open(Open::device_reselect);
      p.run.print_range_request = true;
      return finish(ch);
    case 0x12:  // Ctrl-R
      p.run.refresh_request = true;
      return finish(ch);
    case 0x13:  // Ctrl-S
      ui::ask_scroll_speed(p.kit);
      return finish(ch);
    case 0x18:  // Ctrl-X
      next_sort_mode(p);
      // A new sort mode needs the list rebuilt, so the main loop is asked to rescan and sort
      // again.
      p.run.rescan_request = true;
      return finish(ch);
    case 0x01:  // Ctrl-A
      open(Open::ctrl_keys);
      state.skip_bar_once = true;
      return finish(ch);
    // A 0 character means an extended key, which is matched below. Any other character not listed
    // finishes with that byte for the main loop.
    case 0x00:
      break;
    default:
      return finish(ch);
  }

  // Extended keys.
  if (key == platform::key::f1) return finish('H');
  if (key == platform::alt_letter('F')) {
    flip_bar_blink(p);
    return {};
  }
  if (key == platform::alt_letter('I')) {
    state.info_on = !state.info_on;
    // Turning the line off blanks row 1 from column 1 to 78, free space included. Turning it back
    // on lets the next pass draw it again.
    if (!state.info_on) clear_area(p, 1, 1, 1, 78, settings.attr_normal);
    return {};
  }
  if (key == platform::alt_letter('A')) {
    open(Open::alt_keys);
    state.skip_bar_once = true;
    return {};
  }
  if (key == platform::alt_letter('B')) {
    toggle_box_mode(p);
    return finish(0);
  }
  if (key == platform::alt_letter('M')) {
    toggle_auto_advance(p);
    return finish(0);
  }
  if (key == platform::alt_letter('S')) {
    toggle_sound(p);
    return finish(0);
  }
  if (key == platform::alt_letter('D')) {
    ui::beep(p.kit, ui::beep_warning);
    open(Open::delete_entry);
    return finish(0);
  }
  if (key == platform::alt_letter('R')) {
    open(Open::rename_entry);
    return finish(0);
  }
  if (key == key_f5) {
    open(Open::make_directory);
    return finish(0);
  }
  if (key == platform::key::f10) {
    open(Open::mouse_keys);
    state.skip_bar_once = true;
    return finish(0);
  }
  if (key == key_f9) {
    open(Open::information);
    return finish(0);
  }
  if (key == platform::alt_letter('C')) {
    open(Open::colour_setup);
    return finish(0);
  }
  if (key == key_f2) {
    open(Open::print_options);
    draw_menu_and_status(p);
    return finish(0);
  }
  if (key == key_f4) {
    open(Open::printer_list);
    draw_status_line(p);
    return finish(0);
  }
  if (key == platform::alt_letter('P')) {
    open(Open::page_preview);
    return finish(0);
  }
  return {};
}

// Selects the slot under the pointer; true when it was the slot already selected.
bool select_slot_under_pointer(Context& p) {
  const SlotPosition remembered = cursor_slot(p);
  paint_slot_state(p);
  // Pixels become cells rounding up: y 40 gives (40+7)/8 = 5, and y 1 gives row 1.
  const int row = (p.kit.mouse.mouse_y + 7) / 8;
  const int col = (p.kit.mouse.mouse_x + 7) / 8;
  // Snaps to the first cell of the slot column, first_slot_col + k * slot_step; for example,
  // column 20 snaps to 14.
  const int snapped = col < 14   ? 1
                      : col < 27 ? 14
                      : col < 40 ? 27
                      : col < 53 ? 40
                      : col < 66 ? 53
                                 : 66;
  // Only rows 5 to 23 hold slots. A click on row 4 or below row 23 keeps the slot that was
  // selected.
  bool valid = row > 4 && row <= slot_bottom_row;
  if (valid) {
    select_slot(p, {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(snapped)});
    // A slot past the last entry has no entry, so the cursor goes back to the remembered slot.
    valid = p.file_list.at_cursor() != nullptr;
  }
  if (!valid) select_slot(p, remembered);
  draw_cursor_bar(p, p.settings.attr_cursor);
  ui::set_cursor(p.kit);
  // This is true only for a click on the slot already selected, which file_screen turns into 0x0D.
  return valid && cursor_slot(p) == remembered;
}

// The menu bar under the pointer: a command letter, or 0.
std::uint8_t menu_bar_hit(Context& p, const Opener& open) {
  ui::mouse_hide(p.kit);
  const int x = p.kit.mouse.mouse_x;
  std::uint8_t command = 0;
  // At 8 pixels per column, x up to 120 covers columns 0 to 15, the margins box before the first
  // separator at 15. Each later bound ends just before the next separator, and beyond 624 nothing
  // matches and 0 is returned.
  if (x <= 120) {
    command = 0;
  } else if (x <= 176) {
    command = 'V';
  } else if (x <= 240) {
    command = 'P';
  } else if (x <= 296) {
    command = 'F';
  } else if (x <= 376) {
    command = 'X';
  } else if (x <= 424) {
    command = 'D';
  } else if (x <= 480) {
    command = 'S';
  } else if (x <= 536) {
    command = 'H';
  } else if (x <= 624) {
    command = 0x1B;
  }
  ui::mouse_show(p.kit);
  // The margins open the print options here and still return 0, so file_screen keeps polling.
  if (x <= 120) {  // the margins: print options
    open(Open::print_options);
    draw_menu_and_status(p);
  }
  return command;
}

void status_line_hit(Context& p, const Opener& open) {
  ui::CursorKeeper keep(p.kit);
  SettingsRecord& settings = p.settings;
  const int x = p.kit.mouse.mouse_x;
  // These exact pixels are the indicator cells at columns 70, 72, 74, 76 and 78. They are tested
  // before the ranges, and the separator test comes before the ranges because 24 and 104 would
  // otherwise fall inside them.
  if (x == 560) {
    flip_bar_blink(p);
  } else if (x == 576) {
    toggle_sound(p);
  } else if (x == 592) {
    toggle_auto_advance(p);
  } else if (x == 624) {
    flip(settings.filter_on);
  } else if (x == 608) {
    flip_line_numbers(p);
  } else if (x <= 16) {  // INS
    open(Open::inspection);
  } else if (x == 24 || x == 104 || x == 216 || x == 328) {
    // a separator
  } else if (x <= 96) {
    cycle_print_mode(p);
  } else if (x <= 208) {
    toggle_header_quiet(p);
  } else if (x <= 320) {
    toggle_all_tags(p);
  } else if (x <= 544) {
    toggle_box_mode(p);
  }
  ui::mouse_wait_release(p.kit);
  // The whole line is redrawn after the button is released, so branches such as the filter flip
  // need no indicator paint of their own.
  draw_status_line(p);
}

void clear_num_lock(Context& p) {
  // Clears bit 0x20 of the keyboard flags on each pass, before any key is read.
  p.machine.bios().keyboard_flags &= static_cast<std::uint16_t>(~0x0020);
}

}  // namespace

std::uint8_t file_screen(Context& p, const Opener& open) {
  ui::Kit& kit = p.kit;
  FileScreenState& state = p.file_screen_state;
  const ui::WheelArrows wheel(kit);
  for (;;) {
    clear_num_lock(p);
    if (state.skip_bar_once) {
      state.skip_bar_once = false;
    } else {
      draw_cursor_bar(p, p.settings.attr_cursor);
      draw_title(p);
      // On a tagged entry the copies count replaces the title.
      if (on_tagged(p)) show_copies(p);
    }
    ui::mouse_show(kit);
    if (state.info_on) {
      show_entry_info(p);
      show_free_space(p);
    }
    // Row 1 is cleared by the information line (columns 1 to 65) and when the line is turned off
    // (1 to 78), so this cell is written again on each pass.
    put_cell_at(p, 1, 38, 0xBA, p.settings.attr_normal);

    Action action;
    bool key_pressed = false;
    bool from_mouse = false;
    KeyCode key = 0;
    for (;;) {
      if (kit.mouse.mouse_present != 0) {
        ui::mouse_poll(kit);  // the main loop puts the pointer back where it was polled last
        const int row = (kit.mouse.mouse_y + 7) / 8;
        const int col = (kit.mouse.mouse_x + 7) / 8;
        const bool left = kit.mouse.left_down == 1;
        const bool right = kit.mouse.right_down == 1;
        if (left && row <= 3) {
          if (const std::uint8_t command = menu_bar_hit(p, open); command != 0) {
            key = command;
            key_pressed = true;
            break;
          }
        } else if (left && row == 24) {
          status_line_hit(p, open);
        } else if (right && row >= 4 && row <= 23) {
          if (p.settings.auto_advance != 0) ui::scroll_delay(kit);
          select_slot_under_pointer(p);
          key = platform::key::space;
          key_pressed = true;
          from_mouse = true;
          break;
        } else if (left && row >= 4 && row <= 23) {
          // This is the "[Page Dn]" label's place at row 4, columns 1 to 11; other left clicks on
          // row 4 keep the current slot.
          if (row == 4 && col >= 1 && col <= 11) {
            // The label flips one page per click, however long the button is held.
            ui::mouse_wait_release(kit);
            action = page_down(p);
            break;
          }
          const bool same = select_slot_under_pointer(p);
          ui::mouse_wait_release(kit);
          if (same) {
            action = finish(0x0D);
          }
          break;
        }
        // While a button is held the keyboard is not read; the loop idles and polls again.
        if (kit.mouse.buttons_down != 0) {
          // A button held where it means nothing: wait for it to change.
          p.machine.idle();
          continue;
        }
      }
      key = ui::wait_key(kit);
      // The key is taken only when key_waiting is set after wait_key; otherwise the loop polls the
      // mouse again.
      if (kit.keys.key_waiting) {
        ui::mouse_hide(kit);
        key_pressed = true;
        break;
      }
    }
    if (key_pressed) action = act_on_key(p, open, key, from_mouse);
    if (action.outcome == Outcome::finish) {
      ui::mouse_show(kit);
      // Finishes that come from the mouse alone store 0 here.
      state.last_key = key_pressed ? key : 0;
      return action.command;
    }
  }
}

void draw_title_line(Context& p) {
  ui::CursorKeeper keep(p.kit);
  draw_title(p);
  const int drive = p.machine.dos().current_drive();
  std::string path = std::string(1, static_cast<char>('A' + drive)) + ":\\" + get_current_dir(p);
  // The path stops short of the frame's corner.
  if (path.size() > 78 - 22 + 1) path.resize(78 - 22 + 1);
  ui::put_text_at(p.kit, 0, 22, path, p.settings.attr_mark);
}

void draw_menu_and_status(Context& p) {
  ui::CursorKeeper keep(p.kit);
  const SettingsRecord& settings = p.settings;
  ui::mouse_hide(p.kit);
  clear_area(p, 3, 0, 3, 79, settings.attr_normal);
  p.kit.screen.win_left = 0;
  ui::put_text_at(p.kit, 2, 0, menu_bar_text(), settings.attr_normal);
  ui::put_text_at(p.kit, 2, 3, ":Margins:", settings.attr_today);
  draw_margins(p);
  put_cell_at(p, 0, 38, 0xCB, settings.attr_normal);
  show_free_space(p);
  // An empty current directory is the root, which gets no ROOT line. The line appears at the first
  // slot only while first_page is set.
  if (p.file_screen_state.first_page && !get_current_dir(p).empty()) {
    ui::put_text_at(p.kit, 5, 1, ".  ROOT    ", settings.attr_highlight);
  }
  draw_status_line(p);
  if (shown_count(p.file_list) > 113) {
    ui::put_text_at(p.kit, 4, 1, "[~Page Dn~]", settings.attr_mark);
  }
  ui::mouse_show(p.kit);
}

void draw_status_line(Context& p) {
  ui::CursorKeeper keep(p.kit);
  const SettingsRecord& settings = p.settings;
  clear_area(p, 24, 0, 24, 79, settings.attr_highlight);
  ui::put_text_at(p.kit, 24, 0, "INS\xBA Pmode:  \xBA Header:     \xBA All Tag Tog \xBA",
                  settings.attr_highlight);
  // The digit falls at column 12, the last blank of " Pmode:  ", and ON/OFF fills columns 22 to 26
  // inside " Header:     ".
  put_cell_at(p, 24, 12, static_cast<std::uint8_t>('0' + settings.print_mode),
              settings.attr_highlight);
  ui::put_text_at(p.kit, 24, 22, settings.header_off == 0 ? " ON  " : " OFF ",
                  settings.attr_highlight);
  show_box_mode(p);
  show_blink_indicator(p);
  // The sound indicator is lit while sound_off is 0.
  show_indicator(p, 72, 0x0E, settings.sound_off == 0);
  show_indicator(p, 74, 0x11, settings.auto_advance != 0);
  show_line_numbers_indicator(p);
  show_filter_indicator(p);
}

void show_entry_info(Context& p) {
  ui::CursorKeeper keep(p.kit);
  const SettingsRecord& settings = p.settings;
  const std::string name = p.file_list.current_name();
  platform::Dos& dos = p.machine.dos();
  std::uint8_t attr = 0;
  const bool found = !name.empty() && dos.get_attributes(name, attr) == platform::dos_error::none;
  ui::mouse_hide(p.kit);
  // Only an attribute byte equal to dos_attr::directory takes this branch; any other value goes on
  // to the open below.
  if (found && attr == platform::dos_attr::directory) {
    clear_area(p, 1, 1, 1, 65, info_directory_attr);
    ui::put_text_at(p.kit, 1, 2, "DIRECTORY \xBA", info_directory_attr);
    ui::mouse_show(p.kit);
    return;
  }
  platform::DosHandle handle = 0;
  // A name that is empty, whose attributes cannot be read or that cannot be opened gets this
  // message.
  if (!found || dos.open(name, platform::OpenMode::read, handle) != platform::dos_error::none) {
    clear_area(p, 1, 1, 1, 65, settings.attr_cursor);
    ui::put_text_at(p.kit, 1, 2, "Not a Valid Text File!", settings.attr_cursor);
    ui::mouse_show(p.kit);
    return;
  }
  std::uint64_t size = 0;
  // Seeking to the end gives the size. The handle is closed before any drawing.
  dos.seek(handle, 0, platform::SeekOrigin::end, size);
  platform::DosStamp stamp;
  dos.get_file_stamp(handle, stamp);
  dos.close(handle);

  clear_area(p, 1, 1, 1, 65, settings.attr_highlight);
  ui::put_text_at(p.kit, 1, 1, name, settings.attr_highlight);
  ui::put_text_at(p.kit, 1, 19, "FILE SIZE:", settings.attr_highlight);
  move_cursor(p, 1, 28);
  put_size(p, size, 5, size <= 655'359'999);
  move_cursor(p, 1, 41);
  print::DateTimeFields fields;
  print::read_file_date(fields, stamp);
  print::read_file_time(fields);
  show_date(p.kit, fields.date);
  show_time(p.kit, fields.time);
  ui::mouse_show(p.kit);
}

void show_free_space(Context& p) {
  ui::CursorKeeper keep(p.kit);
  get_disk_space(p, p.machine.dos().current_drive());
  ui::mouse_hide(p.kit);
  clear_area(p, 1, 65, 1, 78, p.settings.attr_highlight);
  move_cursor(p, 1, 69);
  p.kit.screen.text_attr = p.settings.attr_mark;
  const std::uint64_t free_bytes = p.drives.disk.free_bytes;
  // At 99,999,999 the high part is 9999, which fills the four cells.
  put_size(p, free_bytes, 4, free_bytes <= 99'999'999);
  ui::mouse_show(p.kit);
}

void toggle_auto_advance(Context& p) {
  show_indicator(p, 74, 0x11, flip(p.settings.auto_advance));
}

void toggle_sound(Context& p) {
  // The flag is sound_off, so the indicator is lit when the flip returns false.
  show_indicator(p, 72, 0x0E, !flip(p.settings.sound_off));
}

void toggle_box_mode(Context& p) {
  ui::CursorKeeper keep(p.kit);
  flip(p.settings.box_mode);
  show_box_mode(p);
}

void toggle_header_quiet(Context& p) {
  // Nothing is painted here; status_line_hit redraws the whole status line after calling this.
  flip(p.settings.header_off);
}

void cycle_print_mode(Context& p) {
  std::uint8_t& mode = p.settings.print_mode;
  // The mode goes 0, 1, 2, 3 and back to 0, and any value above 3 also becomes 0.
  mode = mode >= 3 ? 0 : static_cast<std::uint8_t>(mode + 1);
}

}  // namespace lorvane::browser
