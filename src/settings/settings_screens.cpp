/*
 * Runs the Set menu and the default settings screen it opens. Menu offers two rows, Settings and
 * Abort, chosen by key or click. Leaving it to either side stores the neighbouring menu's code in
 * menu_bar_request. settings_screen draws the labels and current values and turns a key, or a
 * click on a key letter, into a letter for act. act opens the matching screen or toggles the
 * setting, then the values are redrawn and the screen's own mouse limits are put back. The pointer
 * position is kept in settings_screens between visits.
 */
#include "settings/settings_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "browser/file_screen.h"
#include "help/colour_setup.h"
#include "printer/box_editor.h"
#include "printer/code_editor.h"
#include "printmenu/device_list.h"
#include "printmenu/output_device.h"
#include "printmenu/print_menu.h"
#include "printmenu/print_options.h"
#include "settings/context.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::settings {

namespace {

using platform::KeyCode;
using ui::WindowKeeper;

// Both texts are five cells wide, so ON fully covers an earlier OFF.
std::string_view on_off(bool on) {
  return on ? " ON  " : " OFF ";
}

void show_text(Context& p, int row, int col, std::string_view text, std::uint8_t attr) {
  ui::CursorKeeper keep(p.kit);
  const WindowKeeper window(p.kit);
  ui::put_text_at(p.kit, row, col, text, attr);
}

// Mouse coordinates are pixels, eight per cell, rounded up: a y of 41 to 48 gives row 6.
int pointer_row(const ui::Kit& kit) {
  return (kit.mouse.mouse_y + 7) / 8;
}
int pointer_col(const ui::Kit& kit) {
  return (kit.mouse.mouse_x + 7) / 8;
}

// The whole record is compared, so settings_screen can tell when a screen it opened left other
// limits behind.
struct MouseLimits {
  std::uint16_t x_min, x_max, y_min, y_max;
  friend bool operator==(const MouseLimits&, const MouseLimits&) = default;
};

MouseLimits limits_of(const ui::Kit& kit) {
  return {kit.mouse.x_min, kit.mouse.x_max, kit.mouse.y_min, kit.mouse.y_max};
}

void set_limits(ui::Kit& kit, const MouseLimits& limits) {
  ui::mouse_set_limits(kit, limits.x_min, limits.x_max, limits.y_min, limits.y_max);
}

void move_pointer(ui::Kit& kit, std::uint16_t x, std::uint16_t y) {
  kit.mouse.mouse_x = x;
  kit.mouse.mouse_y = y;
  ui::mouse_move_to(kit);
}

// ---------------------------------------------------------------------------------------------
// The settings menu.

constexpr int menu_top = 4;
constexpr int menu_left = 50;
constexpr int menu_bottom = 10;
constexpr int menu_right = 70;
constexpr int settings_row = 6;
constexpr int abort_row = 8;

class Menu {
 public:
  explicit Menu(Context& p) : p_(p), kit_(p.kit) {}
  void run();

 private:
  void paint_bar(int row, std::uint8_t attr) {
    ui::CursorKeeper keep(kit_);
    const WindowKeeper window(kit_);
    kit_.screen.win_left = menu_left + 1;
    kit_.screen.win_right = menu_right;
    kit_.screen.cursor_row = static_cast<std::uint8_t>(row);
    ui::paint_menu_row(kit_, attr);
  }
  void move_bar(int row) {
    // The old row returns to the menu colour before the new row is highlighted.
    paint_bar(bar_row_, p_.run.menu_attr);
    bar_row_ = row;
    paint_bar(bar_row_, p_.settings.attr_highlight);
  }
  void perform(int row);
  void close(std::uint8_t request) {
    p_.run.menu_bar_request = request;
    open_ = false;
  }

  Context& p_;
  ui::Kit& kit_;
  int bar_row_ = settings_row;
  bool open_ = true;
};

void Menu::run() {
  // refresh_request is cleared so that perform can tell whether the settings screen asked for a
  // refresh.
  p_.run.refresh_request = false;
  p_.run.menu_bar_request = menu_code::set;
  ui::CursorKeeper keep(kit_);
  const WindowKeeper window(kit_);

  ui::open_box(kit_, menu_top, menu_left, menu_bottom, menu_right, p_.run.menu_attr);
  // The limits are pixel columns 400 to 560 and rows 48 to 64, which is cells 50 to 70 on rows 6
  // to 8.
  ui::mouse_set_limits(kit_, menu_left * 8, menu_right * 8, settings_row * 8, abort_row * 8);
  kit_.screen.text_attr = p_.settings.attr_normal;
  ui::draw_frame(kit_);
  show_text(p_, menu_top, 54, "\xBC      \xC8", p_.settings.attr_normal);
  {
    const WindowKeeper text_window(kit_);
    kit_.screen.win_left = 55;
    ui::put_text_at(kit_, settings_row, 55,
                    "[\x01S]ettings \r\r"
                    "[\x01"
                    "Esc] Abort",
                    p_.run.menu_attr);
  }
  paint_bar(bar_row_, p_.settings.attr_highlight);
  ui::mouse_wait_release(kit_);

  const ui::WheelArrows wheel(kit_);
  while (open_) {
    if (kit_.mouse.mouse_present != 0) {
      ui::mouse_poll(kit_);
      if (kit_.mouse.right_down != 0) {
        ui::mouse_wait_release(kit_);
        close(menu_code::set);
        break;
      }
      if (kit_.mouse.left_down != 0) {
        const int row = pointer_row(kit_);
        const int col = pointer_col(kit_);
        ui::mouse_wait_release(kit_);
        // A click at column 50 or less leaves with the dir code, and one at column 70 or more with
        // the help code. A click on row 7, between the items, does nothing.
        if (col <= menu_left) {
          close(menu_code::dir);
        } else if (col >= menu_right) {
          close(menu_code::help);
        } else if (row == settings_row || row == abort_row) {
          move_bar(row);
          perform(row);
        }
        continue;
      }
    }
    if (!ui::key_ready(kit_)) {
      kit_.machine.idle();
      continue;
    }
    const KeyCode code = ui::read_key(kit_);
    // With only two items, up and down both move the bar to the other row.
    if (code == platform::key::down || code == platform::key::up) {
      move_bar(bar_row_ == settings_row ? abort_row : settings_row);
    } else if (code == platform::key::left) {
      close(menu_code::dir);
    } else if (code == platform::key::right) {
      close(menu_code::help);
    } else {
      // Esc leaves with the set code, Enter runs the highlighted row and S runs Settings; any
      // other key is ignored.
      switch (ui::to_upper(platform::key_char(code))) {
        case 0x1B:
          close(menu_code::set);
          break;
        case 0x0D:
          perform(bar_row_);
          break;
        case 'S':
          perform(settings_row);
          break;
        default:
          break;
      }
    }
  }

  ui::restore_window(kit_);
  ui::mouse_limits_list(kit_);
}

void Menu::perform(int row) {
  if (row == abort_row) {
    close(menu_code::set);
    return;
  }
  {
    const WindowKeeper window(kit_);
    settings_screen(p_);
  }
  // If the settings screen asked for a refresh, the menu closes. Otherwise the bar returns to
  // Settings.
  if (p_.run.refresh_request) {
    close(menu_code::set);
    return;
  }
  paint_bar(abort_row, p_.run.menu_attr);
  paint_bar(settings_row, p_.settings.attr_highlight);
  bar_row_ = settings_row;
}

// ---------------------------------------------------------------------------------------------
// The settings screen.

constexpr int screen_top = 7;
constexpr int screen_left = 1;
constexpr int screen_bottom = 18;
constexpr int screen_right = 72;

std::string blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// Each pair of carriage returns moves down two rows from row 7. Each row starts at column 3,
// because settings_screen sets win_left to 3 before drawing.
std::string screen_labels() {
  std::string text = "DEFAULT SETTINGS  ::: [Esc] to leave\r\r";
  text +=
      "\x01"
      "Box Characters :" +
      blanks(35) +
      "\x01"
      "Pmode" +
      blanks(11) + "\r\r";
  text +=
      "\x01"
      "Edit user defined characters" +
      blanks(23) +
      "\x01"
      "Header" +
      blanks(10) + "\r\r";
  text +=
      "\x01"
      "Change colors" +
      blanks(14) +
      "mo\x01"
      "Use ptr" +
      blanks(15) + "\x01" + "T-printer" + blanks(7) + "\r\r";
  text +=
      "Printer \x01"
      "Setup" +
      blanks(14) +
      "sn\x01"
      "Ow" +
      blanks(20) + "\x01" + "New copy date\r\r";
  text +=
      "single sheet \x01"
      "Feed" +
      blanks(10) +
      "\x01"
      "R-control codes" +
      blanks(9) +
      "\x01"
      "Margins";
  return text;
}

struct KeyCell {
  int row;
  int col;
  std::uint8_t key;
};

// Each cell is where a label's key letter lands, counting the label text without its \x01 bytes.
// For example, Pmode starts at column 3 + 16 + 35 = 54 on row 9.
constexpr std::array<KeyCell, 13> key_cells = {{{9, 3, 'B'},
                                                {9, 54, 'P'},
                                                {11, 3, 'E'},
                                                {11, 54, 'H'},
                                                {13, 3, 'C'},
                                                {13, 32, 'U'},
                                                {13, 54, 'T'},
                                                {15, 11, 'S'},
                                                {15, 32, 'O'},
                                                {15, 54, 'N'},
                                                {17, 16, 'F'},
                                                {17, 30, 'R'},
                                                {17, 54, 'M'}}};

constexpr std::uint8_t alt_s = 1;  // Alt-S passed to act(): it has no letter on the screen

std::string device_shown(const SettingsRecord& settings) {
  // Choices 0 and 1 have fixed names. Any other device name longer than seven characters shows as
  // Spec, so it fits the seven cells blanked for it.
  if (settings.device_choice == 0) return "Lpt1";
  if (settings.device_choice == 1) return "Lpt2";
  const std::string name = printmenu::device_name_text(settings);
  return name.size() > 7 ? "Spec" : name;
}

void show_copy_date(Context& p) {
  show_text(p, 15, 67, on_off(p.settings.new_copy_date != 0), p.run.menu_attr);
}

void redraw_values(Context& p) {
  const SettingsRecord& s = p.settings;
  const std::uint8_t attr = p.run.menu_attr;
  {
    ui::CursorKeeper keep(p.kit);
    const WindowKeeper window(p.kit);
    browser::draw_status_line(p);
  }
  printer::draw_box_sample(p);
  // Only the last decimal digit of print_mode is shown: a mode of 12 shows as PM2.
  show_text(p, 9, 65, std::string("PM") + static_cast<char>('0' + s.print_mode % 10), attr);
  show_text(p, 11, 64, on_off(s.header_off == 0), attr);
  // Seven blanks clear a longer device text before the new one is written.
  show_text(p, 13, 64, blanks(7), attr);
  show_text(p, 13, 64, device_shown(s), attr);
  show_text(p, 9, 20, s.box_mode == 0 ? "IBM Box Graphics     " : "User Defined Graphics", attr);
  show_text(p, 17, 20, on_off(s.single_sheet != 0), attr);
  // R-control codes shows ON unless redirect_codes_off is exactly 1.
  show_text(p, 17, 45, on_off(s.redirect_codes_off != 1), attr);
  show_text(p, 15, 35, on_off(s.snow_wait != 0), attr);
  show_copy_date(p);
}

void act(Context& p, std::uint8_t key) {
  switch (key) {
    case 'B':
      browser::toggle_box_mode(p);
      break;
    case 'P':
      browser::cycle_print_mode(p);
      break;
    case 'E':
      printer::edit_box_chars(p);
      break;
    case 'H':
      printmenu::toggle_header(p);
      break;
    case 'C':
      help::colour_setup(p);
      break;
    case 'U':
      mouse_pointer_setup(p);
      break;
    case 'T':
      printmenu::choose_output_device(p);
      break;
    case alt_s:
      printmenu::enter_device_name(p);
      break;
    case 'S':
      printer::code_editor(p);
      break;
    case 'O':
      printmenu::toggle_snow(p);
      break;
    case 'N':
      // The press that chose N is released before the caution box waits for its answer.
      ui::mouse_wait_release(p.kit);
      toggle_new_copy_date(p);
      break;
    case 'F':
      printmenu::toggle_single_sheet(p);
      break;
    case 'R':
      printmenu::toggle_redirect_codes(p);
      break;
    case 'M':
      printmenu::print_options(p);
      ui::mouse_wait_release(p.kit);
      break;
    default:
      break;
  }
}

// The key letter under a click, or 0.
std::uint8_t key_at(int row, int col) {
  // Only the exact cell counts: a click beside a key letter returns 0.
  for (const KeyCell& cell : key_cells) {
    if (cell.row == row && cell.col == col) return cell.key;
  }
  return 0;
}

}  // namespace

void settings_menu(Context& p) {
  Menu(p).run();
}

void settings_screen(Context& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  const MouseLimits old_limits = limits_of(kit);
  ui::mouse_hide(kit);

  const std::uint8_t menu_attr = p.run.menu_attr;
  ui::open_box(kit, screen_top, screen_left, screen_bottom, screen_right, menu_attr);
  kit.screen.text_attr = p.settings.attr_highlight;
  ui::draw_frame(kit);
  kit.screen.win_left = 3;
  ui::put_text_at(kit, screen_top, 3, screen_labels(), menu_attr);
  kit.screen.win_left = screen_left;

  // The pointer stays inside the box: pixel columns 8 to 576 and rows 56 to 144.
  const MouseLimits limits{screen_left * 8, screen_right * 8, screen_top * 8, screen_bottom * 8};
  set_limits(kit, limits);
  move_pointer(kit, p.settings_screens.pointer_x, p.settings_screens.pointer_y);
  redraw_values(p);
  ui::mouse_show(kit);

  // press_taken stays set until the button is released, so holding the button acts only once.
  bool press_taken = false;
  for (;;) {
    std::uint8_t key = 0;
    if (kit.mouse.mouse_present != 0) {
      ui::mouse_poll(kit);
      if (kit.mouse.right_down != 0) break;
      if (kit.mouse.left_down == 0) {
        press_taken = false;
      } else if (!press_taken) {
        press_taken = true;
        const int row = pointer_row(kit);
        const int col = pointer_col(kit);
        // Columns 26 to 28 of the title row hold the Esc of the title: its text up to the bracket
        // fills columns 3 to 25.
        if (row == screen_top && col >= 26 && col <= 28) break;
        key = key_at(row, col);
        if (key == 0) continue;
      }
    }
    if (key == 0) {
      if (!ui::key_ready(kit)) {
        kit.machine.idle();
        continue;
      }
      const KeyCode code = ui::read_key(kit);
      // Alt-S is given its own code because S already opens the code editor.
      if (code == platform::alt_letter('S')) {
        key = alt_s;
      } else {
        key = ui::to_upper(platform::key_char(code));
        if (key == 0x1B) break;
      }
    }

    // The pointer is noted before the called screen runs, so it can be put back if that screen
    // changed the limits.
    const std::uint16_t x = kit.mouse.mouse_x;
    const std::uint16_t y = kit.mouse.mouse_y;
    act(p, key);
    kit.screen.text_attr = menu_attr;
    // A screen opened from here may have set limits of its own.
    if (limits_of(kit) != limits) {
      set_limits(kit, limits);
      move_pointer(kit, x, y);
    }
    ui::mouse_hide(kit);
    redraw_values(p);
    ui::mouse_show(kit);
  }

  ui::mouse_wait_release(kit);
  ui::restore_window(kit);
  ui::mouse_poll(kit);
  // The pointer is read after the window is restored and kept for the next visit.
  p.settings_screens.pointer_x = kit.mouse.mouse_x;
  p.settings_screens.pointer_y = kit.mouse.mouse_y;
  set_limits(kit, old_limits);
  ui::mouse_show(kit);
}

void toggle_new_copy_date(Context& p) {
  SettingsRecord& s = p.settings;
  // Switching on goes through the value 2 while the caution box is up; the answer then leaves 0 or
  // 1.
  s.new_copy_date = s.new_copy_date != 0 ? 0 : 2;
  show_copy_date(p);
  if (s.new_copy_date != 2) return;

  ui::Kit& kit = p.kit;
  {
    ui::CursorKeeper keep(kit);
    const WindowKeeper window(kit);
    ui::open_framed_box(kit, 20, 20, 22, 67, s.attr_cursor);
    ui::put_text_at(kit, 21, 22, "CAUTION: unconventional setup. Press a key.", s.attr_cursor);
    const KeyCode code = ui::wait_key(kit);
    // N on the keyboard, or the right button, declines and sets 0; any other answer sets 1.
    const bool declined = (kit.keys.key_waiting && ui::to_upper(platform::key_char(code)) == 'N') ||
                          (!kit.keys.key_waiting && kit.mouse.right_down != 0);
    // The button that answered must not act again on the settings screen.
    ui::mouse_wait_release(kit);
    ui::restore_window(kit);
    s.new_copy_date = declined ? 0 : 1;
  }
  if (s.new_copy_date == 0) show_copy_date(p);
}

void mouse_pointer_setup(Context& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  const MouseLimits old_limits = limits_of(kit);
  ui::mouse_poll(kit);
  const std::uint16_t old_x = kit.mouse.mouse_x;
  const std::uint16_t old_y = kit.mouse.mouse_y;
  const std::uint8_t normal = p.settings.attr_normal;

  ui::mouse_hide(kit);
  ui::open_box(kit, 0, 0, 24, 79, normal);
  // Row 1 + background and column 60 + foreground give a star in attribute background * 16 +
  // foreground, filling rows 1 to 16 and columns 60 to 75.
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      ui::put_cell_at(kit, 1 + background, 60 + foreground, '*',
                      static_cast<std::uint8_t>(background * 16 + foreground));
    }
  }
  // All 256 characters are laid out sixteen to a row on rows 8 to 23, in every other column from 0
  // to 30.
  for (int k = 0; k < 256; ++k) {
    ui::put_cell_at(kit, 8 + k / 16, 2 * (k % 16), static_cast<std::uint8_t>(k), normal);
  }
  kit.screen.text_attr = normal;
  ui::set_window(kit.screen, 5, 19, 7, 21);
  ui::draw_frame(kit);
  // This frame surrounds EXIT; a click on row 2, columns 50 to 53, leaves the screen.
  ui::set_window(kit.screen, 1, 49, 3, 54);
  ui::draw_frame(kit);
  kit.screen.win_left = 2;
  ui::put_text_at(kit, 2, 2,
                  "Set mouse pointer.  Right button exits.        \xBA"
                  "EXIT\r"
                  "Click on Attribute at right >>>\r"
                  "or on character desired below \x19\r\r"
                  "MOUSE POINTER >",
                  normal);
  ui::mouse_show(kit);
  set_limits(kit, {0, 79 * 8, 0, 24 * 8});
  move_pointer(kit, 40 * 8, 12 * 8);

  auto& pointer = p.settings.mouse_pointer;
  for (;;) {
    ui::mouse_set_pointer(kit);
    ui::mouse_hide(kit);
    // The sample at row 6, column 20, inside the small frame, shows the pointer's character in its
    // attribute.
    ui::put_cell_at(kit, 6, 20, pointer[1], pointer[0]);
    ui::mouse_show(kit);
    ui::mouse_wait_release(kit);
    const KeyCode code = ui::wait_key(kit);
    // Esc leaves and other keys are ignored. A right press also leaves, and a left press is turned
    // into a cell.
    if (kit.keys.key_waiting) {
      if (platform::key_char(code) == 0x1B) break;
      continue;
    }
    if (kit.mouse.right_down != 0) break;
    if (kit.mouse.left_down == 0) continue;
    ui::pixel_to_cell(kit);
    const int row = kit.screen.cursor_row;
    const int col = kit.screen.cursor_col;
    if (row == 2 && col >= 50 && col <= 53) break;
    // The pointer is hidden so that the cell read is the screen's, not the pointer's.
    ui::mouse_hide(kit);
    // A click in the character area takes that cell's character, and one in the grid takes its
    // attribute; a click anywhere else changes nothing.
    if (col <= 30 && row >= 8 && row <= 23) {
      pointer[1] = kit.machine.video().at(row, col).ch;
    } else if (col >= 60 && col <= 75 && row >= 1 && row <= 16) {
      pointer[0] = kit.machine.video().at(row, col).attr;
    }
    ui::mouse_show(kit);
  }

  ui::mouse_hide(kit);
  ui::restore_window(kit);
  ui::mouse_show(kit);
  // The caller's limits and pointer position are put back before the final release wait.
  set_limits(kit, old_limits);
  move_pointer(kit, old_x, old_y);
  ui::mouse_wait_release(kit);
}

}  // namespace lorvane::settings
