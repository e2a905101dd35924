/*
 * Runs the Help menu and the pages it opens: a full-screen key summary with colour samples, three
 * boxed key screens and, through optional links, other screens. help_menu draws a five-item box,
 * then loops on mouse and keys, moving a highlight bar with paint_item and calling perform or the
 * page functions directly. It reports where the menu bar should go next through
 * run.menu_bar_request. Each page saves the screen area it covers, sets win_left to the column its
 * lines start at before writing '\r'-separated text, and restores the area before returning.
 */
#include "help/help_screens.h"

#include <string>
#include <string_view>

#include "help/context.h"
#include "help/info_screen.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::help {

namespace {

using platform::KeyCode;

constexpr std::uint8_t escape = 0x1B;
// Function-key codes compared directly with the KeyCode that read_key and wait_key return.
constexpr KeyCode key_f2 = 0x3C00;
constexpr KeyCode key_f4 = 0x3E00;
constexpr KeyCode key_f5 = 0x3F00;
constexpr KeyCode key_f8 = 0x4200;
constexpr KeyCode key_f9 = 0x4300;

// The Help menu's box and its items.
constexpr int menu_left = 54;
// Mouse positions are in pixels, 8 per text cell: the box spans x 432-632, and y 48-112 covers
// item rows 6 to 14.
constexpr int menu_right = 79;
constexpr int first_item_row = 6;
constexpr int item_count = 5;  // the last one closes the menu
constexpr std::uint16_t menu_x_min = menu_left * 8;
constexpr std::uint16_t menu_x_max = menu_right * 8;
constexpr std::uint16_t menu_y_min = first_item_row * 8;
constexpr std::uint16_t menu_y_max = (first_item_row + 2 * (item_count - 1)) * 8;

int item_row(int item) {
  // Items sit on every second row, so item 1 is at row 6 and item 5 at row 14.
  return first_item_row + 2 * (item - 1);
}

// Every character of a key screen's title shows in the highlight colour.
std::string highlighted(std::string_view title) {
  std::string text;
  for (char ch : title) {
    // Each character gets a '\x01' before it, so 'ALT-KEYS' becomes 16 bytes.
    text += '\x01';
    text += ch;
  }
  return text;
}

std::string joined(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view& line : lines) {
    // The first element is found by address, so a '\r' goes only between lines. An empty
    // string_view still yields its own line, which the blank rows in the pages rely on.
    if (&line != lines.begin()) text += '\r';
    text += line;
  }
  return text;
}

std::string key_screen_text(KeyScreen screen) {
  switch (screen) {
    case KeyScreen::alt_keys:
      return joined({highlighted("ALT-KEYS"), "", "[Alt-A]    This Alt-Key Screen",
                     "[Alt-B]    Toggle Ibm/User defined Box Graphics", "[Alt-C]    Change Colors ",
                     "[Alt-D]    Delete File under cursor", "[Alt-F]    Toggle Cursor Flash \x0F",
                     "[Alt-I]    Toggle on/off Information Display.",
                     "[Alt-M]    Toggle auto Tag advance  \x11",
                     "[Alt-P]    Preview # of pages printed in each P_mode",
                     "[Alt-R]    Rename file under cursor", "[Alt-S]    Toggle Sound   \x0E"});
    case KeyScreen::ctrl_keys:
      return joined({highlighted("CTRL-KEYS"), "", "[Ctrl-A]   This Ctrl-Key Screen",
                     "[Ctrl-B]   Toggle Mouse Left/Right buttons", "",
                     "[Ctrl-F]   Toggle Filter on/off for removing",
                     "           characters < 32  Except Tabs Lf CR.   \x15", "",
                     "[Ctrl-P]   Print file from page n to page n", "[Ctrl-R]   Refresh screen",
                     "[Ctrl-S]   Set Mouse Scroll Speed (view)",
                     "[Ctrl-N]   Toggle Print line numbers",
                     "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None"});
    case KeyScreen::mouse_keys:
      return joined({highlighted("MOUSE-KEYS") + "\xFF" + "F10=This" + "\xFF" + "screen" + "\xFF",
                     "", "[Ctrl-B]   Reverse Left/Right mouse buttons",
                     "[Ctrl-S]   Set Mouse Scroll Speed (view)", "",
                     "In File display move the mouse pointer to the selected file.",
                     "Pressing the LEFT button will select the file. Pressing the ",
                     "LEFT button again will View it. If it's a Dir you can go to",
                     "that path. The RIGHT button will Tag the files.",
                     "Choose options on the bottom or top menu bar by pointing the",
                     "mouse and clicking the left button. Inside a menu the LEFT button",
                     "selects and the RIGHT Escapes.",
                     "If you reverse the buttons then reverse Left/Right above."});
  }
  // Reached only for a value outside the three enumerators, giving an empty screen.
  return {};
}

// A key label drawn out with double lines to a triangle that always stands ten cells on.
std::string key_line(std::string_view label, std::string_view text) {
  constexpr std::size_t label_room = 9;
  std::string line(label);
  // Labels shorter than 9 are padded with fill bytes. '[ H]' gets 5 and '[Page Dn]', exactly 9,
  // gets none, so the triangle lands at index 9 in both; a longer label would push it further.
  if (line.size() < label_room) line.append(label_room - line.size(), '\xCD');
  line += '\x10';
  line += text;
  return line;
}

std::string help_page_text() {
  return joined({"Use the cursor keys to move to the file you want to print.",
                 "[Home] = top-left       [End] = bottom-right",
                 "The space bar will tag or untag the files.",
                 "",
                 key_line("[ H]", " Help menu"),
                 key_line("[ S]", " Settings"),
                 key_line("[Ctrl-A]", " Shows Ctrl-keys functions"),
                 key_line("[Alt-A]", " Shows Alt-keys  functions"),
                 key_line("[TAB]", " Tag All Toggle"),
                 key_line("[Page Dn]", " Display more Files if any."),
                 key_line("[ 0]", " Put you in Print\xFAMode0  normal"),
                 key_line("[ 1]", " Put you in Print\xFAMode1"),
                 key_line("[ 2]", " Print\xFAMode2  skips extra blank lines past 1"),
                 key_line("[ 3]", " Print\xFAMode3  skips most blank lines"),
                 key_line("[Alt-B]", " Toggle Ibm/User defined Box Graphics"),
                 key_line("[Alt-C]", " Change Colors"),
                 key_line("[Alt-D]", " Delete File under cursor"),
                 key_line("[Alt-F]", " Toggle Cursor Blink"),
                 key_line("[Alt-I]", " Toggle on/off the Information Display."),
                 key_line("[Alt-P]", " Preview # of pages printed for each P_mode"),
                 key_line("[Alt-R]", " Rename"),
                 key_line("[Alt-S]", " Toggle Sound"),
                 key_line("[Esc]", " Quit.")});
}

// The pointer goes to the cursor's row beside the Help menu's items, and shows again.
void show_pointer_beside_cursor(ui::Kit& kit) {
  // Column 55, the box's first inner column, and the cursor's row, both converted to pixels at 8
  // per cell.
  kit.mouse.mouse_x = 55 * 8;
  kit.mouse.mouse_y = static_cast<std::uint16_t>(kit.screen.cursor_row * 8);
  ui::mouse_move_to(kit);
  ui::mouse_show(kit);
}

void open_linked(const HelpPageLinks::Screen& screen) {
  // An unset link is skipped, so the page still works when any link is left empty.
  if (screen) screen();
}

void paint_item(ui::Kit& kit, int item, std::uint8_t attr) {
  // The painted span is columns 55-79 on the item's row, inside the frame's left edge.
  kit.screen.win_left = menu_left + 1;
  kit.screen.win_right = menu_right;
  kit.screen.cursor_row = static_cast<std::uint8_t>(item_row(item));
  ui::paint_menu_row(kit, attr);
}

// Shows the item's page; false for the item that closes the menu.
bool perform(Context& program, int item) {
  switch (item) {
    case 1:
      show_help_page(program);
      return true;
    case 2:
      show_key_screen(program, KeyScreen::alt_keys);
      return true;
    case 3:
      show_key_screen(program, KeyScreen::ctrl_keys);
      return true;
    case 4:
      show_key_screen(program, KeyScreen::mouse_keys);
      return true;
    default:
      // Item 5, the [Esc] Abort row, and any out-of-range number land here.
      return false;
  }
}

}  // namespace

void help_menu(Context& program) {
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  const SettingsRecord& settings = program.settings;
  const std::uint8_t body = program.run.menu_attr;
  // The menu body uses run.menu_attr rather than a setting; the caller's text_attr is saved and
  // put back after the menu.
  const std::uint8_t saved_attr = s.text_attr;
  ui::CursorKeeper cursor(kit);
  // Default request; Left/Right keys and edge clicks replace it with set or quit before leaving.
  program.run.menu_bar_request = menu_code::help;
  int item = 1;

  ui::set_window(s, 4, menu_left, 16, menu_right);
  s.text_attr = body;
  ui::save_window(kit);
  ui::mouse_set_limits(kit, menu_x_min, menu_x_max, menu_y_min, menu_y_max);
  s.text_attr = settings.attr_normal;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 4, 61, "\xBC      \xC8", settings.attr_normal);
  s.win_left = 60;
  // The double '\r' spaces the items two rows apart from row 6 at column 60, matching item_row.
  ui::put_text_at(kit, item_row(1), 60,
                  "[H]elp screen\r\r[A]lt-keys\r\r[C]trl-keys\r\r[M]ouse help\r\r[Esc]  Abort",
                  body);
  ui::mouse_wait_release(kit);
  paint_item(kit, item, settings.attr_highlight);

  const auto move_bar = [&](int to) {
    paint_item(kit, item, body);
    item = to;
    paint_item(kit, item, settings.attr_highlight);
  };

  const ui::WheelArrows wheel(kit);
  for (;;) {
    if (kit.mouse.mouse_present != 0) {
      ui::mouse_poll(kit);
      if (kit.mouse.right_down == 1) {
        ui::mouse_wait_release(kit);
        break;
      }
      if (kit.mouse.left_down == 1) {
        ui::mouse_wait_release(kit);
        const int x = kit.mouse.mouse_x;
        const int y = kit.mouse.mouse_y;
        // Another screen may have opened the pointer's limits: a click outside the box is
        // not one on the menu.
        if (y < menu_y_min || y > menu_y_max) continue;
        // A click on the exact left or right edge acts like the Left or Right arrow key.
        if (x == menu_x_min) {
          program.run.menu_bar_request = menu_code::set;
          break;
        }
        if (x == menu_x_max) {
          program.run.menu_bar_request = menu_code::quit;
          break;
        }
        // Rounds up to the text row. y 64 gives 71 / 8 = 8, an even offset of 2 from row 6, so
        // item 2; y 56 gives row 7, between items, and is ignored.
        const int row = (y + 7) / 8;
        if (x < menu_x_min || x > menu_x_max || (row - first_item_row) % 2 != 0) continue;
        move_bar((row - first_item_row) / 2 + 1);
        // A click both moves the bar and opens the item; the Abort row closes the menu.
        if (!perform(program, item)) break;
        continue;
      }
    }
    if (!ui::key_ready(kit)) {
      kit.machine.idle();
      continue;
    }
    const KeyCode key = ui::read_key(kit);
    const std::uint8_t ch = ui::to_upper(platform::key_char(key));
    if (ch == escape || ch == 'Q') break;
    if (ch == '\r') {
      if (!perform(program, item)) break;
    } else if (key == platform::key::down) {
      // Up and Down wrap: Down on item 5 goes to item 1, and Up on item 1 goes to item 5.
      move_bar(item == item_count ? 1 : item + 1);
    } else if (key == platform::key::up) {
      move_bar(item == 1 ? item_count : item - 1);
    } else if (ch == 'H' || key == platform::key::f1) {
      // Letter keys and F1 open their pages directly without moving the bar.
      show_help_page(program);
    } else if (ch == 'A') {
      show_key_screen(program, KeyScreen::alt_keys);
    } else if (ch == 'C') {
      show_key_screen(program, KeyScreen::ctrl_keys);
    } else if (ch == 'M') {
      show_key_screen(program, KeyScreen::mouse_keys);
    } else if (key == platform::key::left) {
      program.run.menu_bar_request = menu_code::set;
      break;
    } else if (key == platform::key::right) {
      program.run.menu_bar_request = menu_code::quit;
      break;
    }
  }

  // The saved box comes back first, then the caller's colour and the pointer limits.
  ui::restore_window(kit);
  s.text_attr = saved_attr;
  ui::mouse_limits_list(kit);
}

void show_key_screen(Context& program, KeyScreen screen) {
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  {
    ui::CursorKeeper cursor(kit);
    ui::WindowKeeper window(kit);
    ui::mouse_hide(kit);
    // Rows 10-23 from column 12; the mouse screen reaches column 79 for its longer lines, the
    // others stop at 68.
    ui::set_window(s, 10, 12, 23, screen == KeyScreen::mouse_keys ? 79 : 68);
    s.text_attr = program.run.menu_attr;
    ui::save_window(kit);
    // The box is cleared in the menu colour and framed in highlight; text starts at column 14
    // inside the frame.
    s.text_attr = program.settings.attr_highlight;
    ui::draw_frame(kit);
    s.win_left = 14;
    ui::put_text_at(kit, 10, 14, key_screen_text(screen), program.run.menu_attr);
    // Releases before and after the key wait stop a held or closing click from dismissing this
    // screen or reaching the one below.
    ui::mouse_wait_release(kit);
    ui::wait_key(kit);
    ui::mouse_wait_release(kit);
    ui::restore_window(kit);
  }
  // Runs after the keepers' scope closes, so the pointer reappears once the screen underneath is
  // back.
  show_pointer_beside_cursor(kit);
}

void show_help_page(Context& program) {
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  const SettingsRecord& settings = program.settings;
  const HelpPageLinks& links = program.help_screens.links;
  {
    ui::CursorKeeper cursor(kit);
    // Both window edges are changed below and restored at the end, so the caller's window
    // survives.
    const std::uint8_t left = s.win_left;
    const std::uint8_t right = s.win_right;
    ui::mouse_hide(kit);
    ui::set_window(s, 0, 0, 24, 79);
    s.text_attr = settings.attr_normal;
    ui::save_window(kit);
    ui::draw_frame(kit);
    s.win_left = 2;
    ui::put_text_at(kit, 1, 2, help_page_text(), settings.attr_normal);

    ui::set_window(s, 1, 60, 23, 63);  // a stripe under the function keys
    s.text_attr = settings.attr_highlight;
    ui::clear_window(kit);
    s.win_left = 65;
    // Colour samples for today's files, directories and tagged files, each label drawn in the
    // colour it names, at rows 1, 4 and 7.
    ui::put_text_at(kit, 1, 65, "TODAY FILES  \rin this color", settings.attr_today);
    ui::put_text_at(kit, 4, 65, "Directories  \rin this color", settings.attr_highlight);
    ui::put_text_at(kit, 7, 65, "Tagged files \rin this color", settings.attr_mark);
    s.win_left = 61;
    // Key names at column 61 and their descriptions at column 65, both from row 11 on every second
    // row, so F10 falls on row 23.
    ui::put_text_at(kit, 11, 61, "F1\r\rF2\r\rF4\r\rF5\r\rF8\r\rF9\r\rF10",
                    settings.attr_highlight);
    s.win_left = 65;
    ui::put_text_at(kit, 11, 65,
                    "Help\r\rSelect Margins\r\rPick Printer\r\rMake Directory\r\rInspect File\r\r"
                    "Info\r\rMouse Help",
                    settings.attr_normal);

    for (;;) {
      // A screen opened from here may have been left with a click: the button must be let go
      // before the page waits again, or it would close at once.
      ui::mouse_wait_release(kit);
      const KeyCode key = ui::wait_key(kit);
      // wait_key can return with no key waiting, and the page then closes.
      if (!kit.keys.key_waiting) break;
      // F1 is this page itself and F8 is ignored here; both keep the page open.
      if (key == platform::key::f1 || key == key_f8) continue;
      if (key == key_f2) {
        open_linked(links.print_options);
        // The options screen ends with the pointer shown, as the menus it also serves want it;
        // this page keeps it hidden.
        if (links.print_options != nullptr) ui::mouse_hide(kit);
      } else if (key == key_f4) {
        open_linked(links.printer_list);
      } else if (key == key_f5) {
        open_linked(links.make_directory);
      } else if (key == key_f9) {
        // F9 opens the information screen over this page, and the loop then waits again.
        show_info(program);
      } else {
        // Any other key closes the page; F10 shows the mouse screen first.
        if (key == platform::key::f10) show_key_screen(program, KeyScreen::mouse_keys);
        break;
      }
    }

    ui::mouse_wait_release(kit);
    ui::restore_window(kit);
    // The redraw_margins link, if set, runs only after the page's area is restored.
    open_linked(links.redraw_margins);
    s.win_left = left;
    s.win_right = right;
  }
  show_pointer_beside_cursor(kit);
}

}  // namespace lorvane::help
